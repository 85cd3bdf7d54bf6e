// Hostile pattern files: whole bitmap files as bytes, each named for what is
// wrong with it, with what the plug-in makes of it, and the other entries a
// pattern folder may hold under a pattern's name (folders, FIFOs, links,
// files of gigabytes). The native and Windows tests run the filter over each,
// the host tests zqhost's commands (tests/host/make_hostile_files.cpp writes
// them out); the fuzz build writes the files of bytes as seeds.
// Header-only, standard C++ only, so that every build can include it.
#pragma once

#include "tests/kit/bmp_builder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hostile {

using kit::Bytes;
using kit::Cut;
using kit::Patched;
using kit::kBitsAt;
using kit::kColorsUsedAt;
using kit::kCompressionAt;
using kit::kHeaderSizeAt;
using kit::kHeightAt;
using kit::kPlanesAt;
using kit::kTableAt;
using kit::kWidthAt;

struct HostilePattern {
    std::string name;  // a file name without extension: letters, digits, '-'
    Bytes bytes;
    // Rows of '#' (ink) and '.' for a file the plug-in reads, the top row
    // first; empty when the file is refused.
    std::vector<std::string> ink;
};

// A picture with `table_entries` colour entries (entry i blue i + 1, so none
// is ink, unless `ink_entry` names one with blue 0), each pixel the index or
// value from index(x, y), y = 0 the top row.
template <typename IndexOf>
kit::BmpPicture Picture(int32_t width, int32_t height, uint16_t bits, uint32_t table_entries, IndexOf index,
                        int ink_entry = -1)
{
    kit::BmpPicture picture;
    picture.width = width;
    picture.height = height;
    picture.bits = bits;
    for (uint32_t i = 0; i < table_entries; ++i)
        picture.palette.push_back(0x804000u | (static_cast<int>(i) == ink_entry ? 0 : i % 255 + 1));
    picture.pixels = kit::PixelsOf(width, height, index);
    return picture;
}

// Its file, with colours used as given.
template <typename IndexOf>
Bytes BitmapFile(int32_t width, int32_t height, uint16_t bits, uint32_t table_entries, uint32_t colors_used,
                 IndexOf index, int ink_entry = -1)
{
    kit::BmpPicture picture = Picture(width, height, bits, table_entries, index, ink_entry);
    picture.colors_used = colors_used;
    return kit::BmpBytes(picture);
}

// The base of most cases: 8 bits, 5 × 3, a full table in which only entry 0
// is ink; ink on the diagonal.
inline kit::BmpPicture Base8Picture()
{
    return Picture(5, 3, 8, 256, [](int32_t x, int32_t y) { return x == y ? 0u : 7u; }, 0);
}
inline Bytes Base8() { return kit::BmpBytes(Base8Picture()); }
inline std::vector<std::string> Base8Ink() { return {"#....", ".#...", "..#.."}; }

// A file with a later, larger info header (`header_size` bytes) laid out as
// such a file is: the pixel rows follow the longer header.
inline Bytes LaterHeader(uint32_t header_size)
{
    kit::BmpPicture picture = Picture(2, 2, 24, 0, [](int32_t, int32_t) { return 0u; });
    picture.header_size = header_size;
    return kit::BmpBytes(picture);
}

// The 12-byte core header: width and height 16-bit, planes, bits, then
// 3-byte colour entries.
inline Bytes CoreHeader()
{
    kit::BmpPicture picture = Picture(4, 2, 1, 0, [](int32_t, int32_t) { return 0u; });
    picture.header_size = 12;
    picture.palette = {0, 0};
    return kit::BmpBytes(picture);
}

// 16 bits with the three 5-6-5 masks after the header.
inline kit::BmpPicture BitFields16(int32_t width, int32_t height)
{
    kit::BmpPicture picture = Picture(width, height, 16, 0, [](int32_t, int32_t) { return 0u; });
    picture.compression = kit::kCompressionBitFields;
    picture.bit_masks = {0xF800, 0x07E0, 0x001F};
    return picture;
}

inline std::vector<HostilePattern> HostilePatterns()
{
    const Bytes base = Base8();
    kit::BmpPicture top_down = Base8Picture();
    top_down.top_down = true;
    const auto all_ink = [](int32_t width, int32_t height) {
        return std::vector<std::string>(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '#'));
    };
    std::vector<HostilePattern> cases = {
        {"base-8-bit", base, Base8Ink()},
        {"empty", {}, {}},
        {"file-header-only", Cut(base, 14), {}},
        {"width-0", Patched(base, kWidthAt, 4, 0), {}},
        {"width-minus-1", Patched(base, kWidthAt, 4, 0xFFFFFFFF), {}},
        {"width-2-31-minus-1", Patched(base, kWidthAt, 4, 0x7FFFFFFF), {}},
        {"height-0", Patched(base, kHeightAt, 4, 0), {}},
        {"height-minus-1", Patched(base, kHeightAt, 4, 0xFFFFFFFF), {}},
        {"height-minus-3-top-down", kit::BmpBytes(top_down), {}},
        {"height-2-31-minus-1", Patched(base, kHeightAt, 4, 0x7FFFFFFF), {}},
        {"height-minus-2-31", Patched(base, kHeightAt, 4, 0x80000000), {}},
        {"planes-0", Patched(base, kPlanesAt, 2, 0), {}},
        {"bits-0", Patched(base, kBitsAt, 2, 0), {}},
        {"bits-2", Patched(base, kBitsAt, 2, 2), {}},
        {"bits-7", Patched(base, kBitsAt, 2, 7), {}},
        {"bits-64", Patched(base, kBitsAt, 2, 64), {}},
        {"bits-65535", Patched(base, kBitsAt, 2, 0xFFFF), {}},
        {"colors-used-2-31", Patched(base, kColorsUsedAt, 4, 0x80000000), {}},
        {"colors-used-2-32-minus-1", Patched(base, kColorsUsedAt, 4, 0xFFFFFFFF), {}},
        {"colors-used-past-the-file", Patched(base, kColorsUsedAt, 4, 300), {}},
        {"compression-1-rle8", Patched(base, kCompressionAt, 4, 1), {}},
        {"compression-2-rle4", Patched(base, kCompressionAt, 4, 2), {}},
        {"compression-3-bit-fields-at-8-bits", Patched(base, kCompressionAt, 4, 3), {}},
        {"compression-4-jpeg", Patched(base, kCompressionAt, 4, 4), {}},
        {"compression-5-png", Patched(base, kCompressionAt, 4, 5), {}},
        {"core-header-12", CoreHeader(), {}},
        {"info-header-52", LaterHeader(52), {}},
        {"info-header-56", LaterHeader(56), {}},
        {"info-header-108-v4", LaterHeader(108), {}},
        {"info-header-124-v5", LaterHeader(124), {}},
        {"header-size-0", Patched(base, kHeaderSizeAt, 4, 0), {}},
        {"header-size-2-32-minus-1", Patched(base, kHeaderSizeAt, 4, 0xFFFFFFFF), {}},
        // 24 bits with a table of two entries: the rows follow the table.
        {"24-bit-with-colour-table",
         BitmapFile(3, 2, 24, 2, 2, [](int32_t x, int32_t y) { return x == y ? 0xFFFF00u : 0x0000FFu; }),
         {"#..", ".#."}},
        // A short table: indexes past it have no colour of the file and come out black.
        {"index-past-a-short-table",
         BitmapFile(4, 1, 8, 2, 2, [](int32_t x, int32_t) { return static_cast<uint32_t>(x); }, 0),
         {"#.##"}},
        // 16 and 32 bits come out black: ink everywhere.
        {"16-bit-bit-fields", kit::BmpBytes(BitFields16(3, 2)), all_ink(3, 2)},
        {"32-bit-plain", BitmapFile(2, 2, 32, 0, 0, [](int32_t, int32_t) { return 0u; }), all_ink(2, 2)},
        {"16-bit-bit-fields-masks-cut", Cut(kit::BmpBytes(BitFields16(3, 1)), kTableAt + 4), {}},
        // Wide and tall extremes that are still whole files.
        {"1-bit-1x65535", BitmapFile(1, 65535, 1, 2, 0, [](int32_t, int32_t y) { return y % 2 ? 1u : 0u; }, 0), {}},
        {"1-bit-65535x1", BitmapFile(65535, 1, 1, 2, 0, [](int32_t x, int32_t) { return x % 2 ? 1u : 0u; }, 0), {}},
    };
    // The two extremes are read; their ink alternates.
    cases[cases.size() - 2].ink.assign(65535, "#");
    for (size_t y = 1; y < 65535; y += 2) cases[cases.size() - 2].ink[y] = ".";
    std::string alternating(65535, '#');
    for (size_t x = 1; x < alternating.size(); x += 2) alternating[x] = '.';
    cases[cases.size() - 1].ink = {alternating};

    // Cut inside every header field, inside the colour table and inside the rows.
    const struct {
        const char* what;
        size_t length;
    } cuts[] = {
        {"cut-in-signature", 1},       {"cut-in-file-size", 4},    {"cut-in-data-offset", 12},
        {"cut-in-header-size", 16},    {"cut-in-width", 20},       {"cut-in-height", 24},
        {"cut-in-planes", 27},         {"cut-in-bits", 29},        {"cut-in-compression", 32},
        {"cut-in-image-size", 36},     {"cut-in-x-resolution", 40}, {"cut-in-y-resolution", 44},
        {"cut-in-colors-used", 48},    {"cut-in-colors-important", 52},
        {"cut-after-header", kTableAt}, {"cut-in-first-table-entry", kTableAt + 2},
        {"cut-in-table", kTableAt + 4 * 128}, {"cut-after-table", kTableAt + 1024},
        {"cut-in-bottom-row", kTableAt + 1024 + 3}, {"cut-in-top-row", base.size() - 1},
    };
    for (const auto& cut : cuts) cases.push_back({cut.what, Cut(base, cut.length), {}});
    return cases;
}

// Entries of the pattern folder that are not a plain file of a few bytes:
// what else the file system may hold under a pattern's name. The users make
// each in the form given (natively all of them; Windows makes folders and
// sparse files only, and the host tests make the others on the Linux side for
// zqhost.exe under Wine).
enum class EntryForm {
    kFolder,        // a folder named like a pattern
    kFifo,          // a FIFO without a writer: an open for reading would wait for one
    kDanglingLink,  // a symbolic link to a name that is not there
    kLinkLoop,      // a symbolic link to itself
    kSparseFile,    // `head`, then a hole up to `size` bytes: large, but costing no disk
};

struct HostileEntry {
    std::string name;  // a file name without extension: letters, digits, '-'
    EntryForm form;
    Bytes head;
    uint64_t size;
    // As HostilePattern's: the ink of a file the plug-in reads, empty when
    // refused. A refused entry must be refused without waiting and without
    // reading more than its header.
    std::vector<std::string> ink;
    // Why the pattern loader refuses it natively, as `zqhost patterns` shows it
    // after "unreadable: "; null when it is read.
    const char* refusal;
    // The same for the Windows build under Wine, which opens a FIFO as a pipe
    // and lists no symbolic link that leads nowhere; null when it reads the
    // entry or does not list it (listed_on_windows says which).
    const char* windows_refusal;
    bool listed_on_windows;
};

constexpr uint64_t kTwoGiB = uint64_t{2} << 30;

inline std::vector<HostileEntry> HostileEntries()
{
    const auto black = [](int32_t, int32_t) { return 0u; };
    // A 24-bit header that asks for 30000 x 30000 pixels, 2.7 GB of rows.
    const Bytes huge_header =
        Patched(Patched(BitmapFile(1, 1, 24, 0, 0, black), kWidthAt, 4, 30000), kHeightAt, 4, 30000);
    const char* folder = "not a regular file: it is a folder";
    const char* no_header = "the header is not the 40-byte form";
    const char* too_short = "the file is shorter than its header says";
    return {
        {"folder", EntryForm::kFolder, {}, 0, {}, folder, folder, true},
        {"fifo", EntryForm::kFifo, {}, 0, {}, "not a regular file: it is a FIFO", "not a regular file: it is a pipe",
         true},
        {"link-to-nothing", EntryForm::kDanglingLink, {}, 0, {}, "it is a link to nothing", nullptr, false},
        {"link-to-itself", EntryForm::kLinkLoop, {}, 0, {}, "it is a loop of links", nullptr, false},
        // 2 GiB of zero bytes: refused by its header alone.
        {"sparse-2-gib-of-nothing", EntryForm::kSparseFile, {}, kTwoGiB, {}, no_header, no_header, true},
        // A header that asks for more than the 2 GiB there are: refused before any row is read.
        {"sparse-2-gib-short-of-its-header", EntryForm::kSparseFile, huge_header, kTwoGiB, {}, too_short, too_short,
         true},
        // One black pixel, then 2 GiB that no header mentions: read, those bytes not.
        {"sparse-2-gib-behind-one-pixel", EntryForm::kSparseFile, BitmapFile(1, 1, 24, 0, 0, black), kTwoGiB, {"#"},
         nullptr, nullptr, true},
    };
}

}  // namespace hostile

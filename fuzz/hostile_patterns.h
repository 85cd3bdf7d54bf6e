// Hostile pattern files: whole bitmap files as bytes, each named for what is
// wrong with it, with what the plug-in makes of it. The native and Windows
// tests run the filter over each; the fuzz build writes them as seeds.
// Header-only, standard C++ only, so that every build can include it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hostile {

using FileBytes = std::vector<uint8_t>;

// Offsets in the file of the header fields a case may change.
constexpr size_t kWidthAt = 18;
constexpr size_t kHeightAt = 22;
constexpr size_t kPlanesAt = 26;
constexpr size_t kBitsAt = 28;
constexpr size_t kCompressionAt = 30;
constexpr size_t kColorsUsedAt = 46;
constexpr size_t kTableAt = 54;

struct HostilePattern {
    std::string name;  // a file name without extension: letters, digits, '-'
    FileBytes bytes;
    // Rows of '#' (ink) and '.' for a file the plug-in reads, the top row
    // first; empty when the file is refused.
    std::vector<std::string> ink;
};

inline void Put(FileBytes& file, size_t at, int bytes, uint32_t value)
{
    for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A bitmap file: file header, 40-byte info header, `table_entries` colour
// entries (entry i blue i + 1, so none is ink, unless `ink_entry` names one
// with blue 0), rows bottom-up padded to 4 bytes, each pixel the index or
// value from index(x, y), y = 0 the top row.
template <typename IndexOf>
FileBytes BitmapFile(int32_t width, int32_t height, uint16_t bits, uint32_t table_entries,
                     uint32_t colors_used, IndexOf index, int ink_entry = -1)
{
    size_t stride = ((static_cast<size_t>(bits) * static_cast<size_t>(width) + 31) / 32) * 4;
    size_t offset = kTableAt + 4 * static_cast<size_t>(table_entries);
    FileBytes file(offset + stride * static_cast<size_t>(height), 0);
    file[0] = 'B';
    file[1] = 'M';
    Put(file, 2, 4, static_cast<uint32_t>(file.size()));
    Put(file, 10, 4, static_cast<uint32_t>(offset));
    Put(file, 14, 4, 40);
    Put(file, kWidthAt, 4, static_cast<uint32_t>(width));
    Put(file, kHeightAt, 4, static_cast<uint32_t>(height));
    Put(file, kPlanesAt, 2, 1);
    Put(file, kBitsAt, 2, bits);
    Put(file, kColorsUsedAt, 4, colors_used);
    for (uint32_t i = 0; i < table_entries; ++i) {
        file[kTableAt + 4 * i] = static_cast<uint8_t>(static_cast<int>(i) == ink_entry ? 0 : i % 255 + 1);
        file[kTableAt + 4 * i + 1] = 0x40;
        file[kTableAt + 4 * i + 2] = 0x80;
    }
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = file.data() + offset + stride * static_cast<size_t>(height - 1 - y);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t value = index(x, y);
            switch (bits) {
            case 1: row[x / 8] |= static_cast<uint8_t>((value & 1) << (7 - x % 8)); break;
            case 4: row[x / 2] |= static_cast<uint8_t>((value & 15) << (x % 2 ? 0 : 4)); break;
            case 8: row[x] = static_cast<uint8_t>(value); break;
            case 24: Put(file, offset + stride * static_cast<size_t>(height - 1 - y) + 3 * x, 3, value); break;
            default: break;
            }
        }
    }
    return file;
}

// The base of most cases: 8 bits, 5 × 3, a full table in which only entry 0
// is ink; ink on the diagonal.
inline FileBytes Base8()
{
    return BitmapFile(5, 3, 8, 256, 0, [](int32_t x, int32_t y) { return x == y ? 0u : 7u; }, 0);
}
inline std::vector<std::string> Base8Ink() { return {"#....", ".#...", "..#.."}; }

inline FileBytes Patched(FileBytes file, size_t at, int bytes, uint32_t value)
{
    Put(file, at, bytes, value);
    return file;
}

inline FileBytes Cut(const FileBytes& file, size_t length)
{
    return FileBytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
}

// A file with a later, larger info header (`header_size` bytes) laid out as
// such a file is: the pixel rows follow the longer header.
inline FileBytes LaterHeader(uint32_t header_size)
{
    FileBytes file = BitmapFile(2, 2, 24, 0, 0, [](int32_t, int32_t) { return 0u; });
    file.insert(file.begin() + kTableAt, header_size - 40, 0);
    Put(file, 14, 4, header_size);
    Put(file, 10, 4, 14 + header_size);
    return file;
}

// The 12-byte core header: width and height 16-bit, planes, bits, then
// 3-byte colour entries.
inline FileBytes CoreHeader()
{
    FileBytes file(14 + 12 + 2 * 3 + 4 * 2, 0);
    file[0] = 'B';
    file[1] = 'M';
    Put(file, 2, 4, static_cast<uint32_t>(file.size()));
    Put(file, 10, 4, 14 + 12 + 6);
    Put(file, 14, 4, 12);
    Put(file, 18, 2, 4);  // width
    Put(file, 20, 2, 2);  // height
    Put(file, 22, 2, 1);  // planes
    Put(file, 24, 2, 1);  // bits
    return file;
}

inline std::vector<HostilePattern> HostilePatterns()
{
    const FileBytes base = Base8();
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
        {"height-minus-3-top-down", Patched(base, kHeightAt, 4, 0xFFFFFFFD), {}},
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
        {"header-size-0", Patched(base, 14, 4, 0), {}},
        {"header-size-2-32-minus-1", Patched(base, 14, 4, 0xFFFFFFFF), {}},
        // 24 bits with a table of two entries: the rows follow the table.
        {"24-bit-with-colour-table",
         BitmapFile(3, 2, 24, 2, 2, [](int32_t x, int32_t y) { return x == y ? 0xFFFF00u : 0x0000FFu; }),
         {"#..", ".#."}},
        // A short table: indexes past it have no colour of the file and come out black.
        {"index-past-a-short-table",
         BitmapFile(4, 1, 8, 2, 2, [](int32_t x, int32_t) { return static_cast<uint32_t>(x); }, 0),
         {"#.##"}},
        // 16 and 32 bits come out black: ink everywhere.
        {"16-bit-bit-fields",
         Patched(BitmapFile(3, 2, 16, 3, 0, [](int32_t, int32_t) { return 0u; }), kCompressionAt, 4, 3),
         all_ink(3, 2)},
        {"32-bit-plain", BitmapFile(2, 2, 32, 0, 0, [](int32_t, int32_t) { return 0u; }), all_ink(2, 2)},
        {"16-bit-bit-fields-masks-cut",
         Cut(Patched(BitmapFile(3, 1, 16, 3, 0, [](int32_t, int32_t) { return 0u; }), kCompressionAt, 4, 3), kTableAt + 4),
         {}},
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

}  // namespace hostile

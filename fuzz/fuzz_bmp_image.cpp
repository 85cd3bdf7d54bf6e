// Image file bytes through the host's BMP reader: header parsing from the
// file's start alone and from the whole file, every row converted both from
// the whole file and from exactly the bytes its range names. Whatever the
// bytes, nothing is read outside them (the sanitizers watch, every buffer is
// exactly its size), no row is written past its end, indexed pixels take
// colours of the table or black, and both ways give the same rows.
#include "fuzz/fuzz_support.h"
#include "imageio/bmp_read.h"
#include "imageio/imageio_testing.h"

#include <cstring>
#include <vector>

namespace {

// Pictures larger than this are read in part: the first and last rows.
constexpr uint64_t kPixelsReadWhole = 1u << 18;
// RLE pictures larger than this are not decoded: each input would spend its
// time clearing the buffer.
constexpr uint64_t kLargestDecoded = 1u << 22;
constexpr int32_t kEdgeRows = 64;
// Indexed pixels looked up in the table per row (a lookup walks the table).
constexpr size_t kPixelsLookedUp = 64;
constexpr uint8_t kGuard = 0xE7;

std::vector<uint8_t> Copy(const uint8_t* data, size_t size) { return std::vector<uint8_t>(data, data + size); }

bool IsTableColour(const BmpLayout& layout, const uint8_t* bgr)
{
    static const uint8_t black[3] = {0, 0, 0};
    if (memcmp(bgr, black, 3) == 0) return true;
    for (uint32_t i = 0; i < layout.palette_entries; ++i)
        if (memcmp(bgr, layout.palette[i], 3) == 0) return true;
    return false;
}

bool SameLayout(const BmpLayout& a, const BmpLayout& b)
{
    bool same = a.width == b.width && a.height == b.height && a.top_down == b.top_down &&
                a.bits_per_pixel == b.bits_per_pixel && a.form == b.form && a.pixel_offset == b.pixel_offset &&
                a.stride == b.stride && a.palette_entries == b.palette_entries &&
                memcmp(a.palette, b.palette, sizeof a.palette) == 0;
    for (int c = 0; c < 3; ++c)
        same = same && a.channels[c].mask == b.channels[c].mask && a.channels[c].shift == b.channels[c].shift &&
               a.channels[c].bits == b.channels[c].bits;
    return same;
}

void CheckRow(const BmpImage& image, const uint8_t* data, int32_t row, std::vector<uint8_t>& bgr,
              std::vector<uint8_t>& windowed)
{
    const BmpLayout& layout = image.layout;
    const size_t row_bytes = 3 * static_cast<size_t>(layout.width);
    Require(ReadBmpImageRow(image, row, bgr.data()) == 1, "every row reads");
    Require(bgr[row_bytes] == kGuard, "nothing written past the row");
    if (layout.form == kBmpIndexed || layout.form == kBmpRle8 || layout.form == kBmpRle4)
        for (size_t x = 0; x < row_bytes && x < 3 * kPixelsLookedUp; x += 3)
            Require(IsTableColour(layout, &bgr[x]), "an indexed pixel has a colour of the table or black");
    if (!BmpRowsStream(layout)) return;

    uint64_t offset = 0, bytes = 0;
    Require(BmpRowFileRange(layout, row, &offset, &bytes) == 1, "every row has its range");
    Require(offset <= image.size && bytes <= image.size - offset, "the range lies in the file");
    std::vector<uint8_t> stored = Copy(data + offset, static_cast<size_t>(bytes));
    ConvertBmpRow(layout, stored.data(), windowed.data());
    Require(windowed[row_bytes] == kGuard, "nothing written past the windowed row");
    Require(memcmp(windowed.data(), bgr.data(), row_bytes) == 0, "the windowed row is the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input in a block of its own size, so that a read past it is seen.
    const std::vector<uint8_t> file = Copy(data, size);
    const std::vector<uint8_t> head = Copy(data, size < kBmpHeadBytes ? size : kBmpHeadBytes);

    BmpLayout from_head;
    char why[kBmpWhySize];
    const int parsed = ParseBmpHeaders(head.data(), head.size(), size, &from_head, why, sizeof why);
    Require(parsed || (why[0] != '\0' && memchr(why, '\0', sizeof why) != nullptr), "a refusal has a reason");
    if (!parsed) return 0;
    Require(from_head.width >= 1 && from_head.height >= 1, "an accepted picture has rows and columns");

    const uint64_t pixels = static_cast<uint64_t>(from_head.width) * static_cast<uint64_t>(from_head.height);
    if (!BmpRowsStream(from_head) && pixels > kLargestDecoded) return 0;

    BmpImage image;
    if (!OpenBmpImage(file.data(), file.size(), &image, why, sizeof why)) {
        Require(!BmpRowsStream(from_head), "only RLE data can be refused after the headers");
        Require(ImageioBytesHeld() == 0, "a refused picture holds nothing");
        return 0;
    }
    Require(SameLayout(image.layout, from_head), "the start alone gives the same layout");

    const size_t row_bytes = 3 * static_cast<size_t>(image.layout.width);
    std::vector<uint8_t> bgr(row_bytes + 1, kGuard);
    std::vector<uint8_t> windowed(row_bytes + 1, kGuard);
    const int32_t height = image.layout.height;
    for (int32_t row = 0; row < height; ++row) {
        if (pixels > kPixelsReadWhole && row == kEdgeRows && height > 2 * kEdgeRows) row = height - kEdgeRows;
        CheckRow(image, file.data(), row, bgr, windowed);
    }
    Require(ReadBmpImageRow(image, height, bgr.data()) == 0, "no row below the picture");
    Require(ReadBmpImageRow(image, -1, bgr.data()) == 0, "no row above it");
    CloseBmpImage(&image);
    Require(ImageioBytesHeld() == 0, "closing gives back the decoded picture");
    return 0;
}

// Writing a pattern as an uncompressed Windows bitmap file.
#include "patterns/pattern_set.h"

#include <cstddef>
#include <utility>

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr int32_t kPixelsPerMetre = 2835;  // 72 dots per inch
constexpr int32_t kLargestSide = 4096;     // far above any pattern; keeps sizes in 32 bits

void Put16(ByteVector& out, size_t at, uint32_t value)
{
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(ByteVector& out, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

int IsWritable(const PatternImage& image)
{
    if (image.width < 1 || image.height < 1) return 0;
    if (image.width > kLargestSide || image.height > kLargestSide) return 0;
    size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    if (image.pixels.size() != count) return 0;
    if (image.bits == 24) {
        if (!image.palette.empty()) return 0;
        for (uint32_t pixel : image.pixels)
            if (pixel > 0xFFFFFFu) return 0;
        return 1;
    }
    if (image.bits != 1 && image.bits != 4 && image.bits != 8) return 0;
    size_t entries = size_t{1} << image.bits;
    if (image.palette.size() != entries) return 0;
    for (uint32_t pixel : image.pixels)
        if (pixel >= entries) return 0;
    return 1;
}

// Packs picture row y into its stored form: 1 and 4 bits put the leftmost
// pixel in the most significant bits of a byte, 24 bits store blue first.
void PackRow(const PatternImage& image, int32_t y, uint8_t* out)
{
    const uint32_t* row = image.pixels.data() + static_cast<size_t>(y) * image.width;
    for (int32_t x = 0; x < image.width; ++x) {
        uint32_t value = row[x];
        switch (image.bits) {
        case 1:
            out[x / 8] = static_cast<uint8_t>(out[x / 8] | (value << (7 - x % 8)));
            break;
        case 4:
            out[x / 2] = static_cast<uint8_t>(out[x / 2] | (value << (x % 2 == 0 ? 4 : 0)));
            break;
        case 8:
            out[x] = static_cast<uint8_t>(value);
            break;
        default:
            out[3 * x] = static_cast<uint8_t>(value);
            out[3 * x + 1] = static_cast<uint8_t>(value >> 8);
            out[3 * x + 2] = static_cast<uint8_t>(value >> 16);
            break;
        }
    }
}

}  // namespace

int EncodeBmp(const PatternImage& image, ByteVector* file)
{
    if (!IsWritable(image)) return 0;

    uint32_t stride = ((uint32_t{image.bits} * static_cast<uint32_t>(image.width) + 31) / 32) * 4;
    uint32_t table_bytes = 4 * static_cast<uint32_t>(image.palette.size());
    uint32_t pixel_offset = kFileHeaderBytes + kInfoHeaderBytes + table_bytes;
    uint32_t image_bytes = stride * static_cast<uint32_t>(image.height);
    ByteVector out(pixel_offset + image_bytes, 0);

    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<uint32_t>(out.size()));
    Put32(out, 10, pixel_offset);

    size_t info = kFileHeaderBytes;
    Put32(out, info + 0, kInfoHeaderBytes);
    Put32(out, info + 4, static_cast<uint32_t>(image.width));
    Put32(out, info + 8, static_cast<uint32_t>(image.height));  // positive: bottom-up
    Put16(out, info + 12, 1);                                   // planes
    Put16(out, info + 14, image.bits);
    Put32(out, info + 16, 0);  // no compression
    Put32(out, info + 20, image_bytes);
    Put32(out, info + 24, static_cast<uint32_t>(kPixelsPerMetre));
    Put32(out, info + 28, static_cast<uint32_t>(kPixelsPerMetre));
    // Colours used and important stay 0: the table is complete for the depth.

    size_t table = kFileHeaderBytes + kInfoHeaderBytes;
    for (size_t i = 0; i < image.palette.size(); ++i) {
        uint32_t rgb = image.palette[i];
        out[table + 4 * i] = static_cast<uint8_t>(rgb);            // blue
        out[table + 4 * i + 1] = static_cast<uint8_t>(rgb >> 8);   // green
        out[table + 4 * i + 2] = static_cast<uint8_t>(rgb >> 16);  // red
    }

    for (int32_t y = 0; y < image.height; ++y) {
        size_t stored_row = static_cast<size_t>(image.height - 1 - y);
        PackRow(image, y, out.data() + pixel_offset + stored_row * stride);
    }
    *file = std::move(out);
    return 1;
}

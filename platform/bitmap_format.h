// The bitmap file format as both readers of it take it: the plug-in's pattern
// loader (pattern/dib) and the image layer's BMP reader and writer (imageio/).
// The 40-byte info header, the header sizes and compression codes, the row
// stride, the colour table's size and the checked size of the rows, in one
// place, so that both apply the same rules. Header-only: whoever includes it
// links nothing for it.
#pragma once

#include <cstddef>
#include <cstdint>

struct BitmapInfoHeader {
    uint32_t size;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bit_count;
    uint32_t compression;
    uint32_t size_image;
    int32_t x_pels_per_meter;
    int32_t y_pels_per_meter;
    uint32_t colors_used;
    uint32_t colors_important;
};
static_assert(sizeof(BitmapInfoHeader) == 40, "BITMAPINFOHEADER is 40 bytes");
static_assert(offsetof(BitmapInfoHeader, bit_count) == 14, "bit count at 14");
static_assert(offsetof(BitmapInfoHeader, colors_used) == 32, "colours used at 32");

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kCompressionNone = 0;       // BI_RGB
constexpr uint32_t kCompressionBitFields = 3;  // BI_BITFIELDS

// Bytes of one stored row: bits per pixel × width rounded up to 4 bytes.
// -1 for a width below 0.
inline int64_t StrideOf(uint32_t bits_per_pixel, int32_t width)
{
    if (width < 0) return -1;
    // At most 32 × (2^31 − 1) + 31: fits in 64 bits.
    return ((static_cast<int64_t>(bits_per_pixel) * width + 31) / 32) * 4;
}

// stride × rows + extra into *total, in checked 64-bit arithmetic: 0 when a
// step overflows (or stride or rows is negative), so that no size built from a
// file's header wraps around before it is compared with what is there.
inline int RowsSizeFits(int64_t stride, int64_t rows, uint64_t extra, uint64_t* total)
{
    if (stride < 0 || rows < 0) return 0;
    uint64_t rows_bytes = 0;
    return !__builtin_mul_overflow(static_cast<uint64_t>(stride), static_cast<uint64_t>(rows), &rows_bytes) &&
           !__builtin_add_overflow(rows_bytes, extra, total);
}

// Bytes of colour table after the 40-byte header: 4 × the colours used when
// that is given, else the whole table of 1, 4 and 8 bits, the three colour
// masks of 16 and 32 bits with bit fields, and none for the other depths.
inline int64_t PaletteSize(const BitmapInfoHeader& header)
{
    if (header.colors_used != 0) return 4 * static_cast<int64_t>(header.colors_used);
    switch (header.bit_count) {
    case 1: return 8;
    case 4: return 64;
    case 8: return 1024;
    case 16:
    case 32: return header.compression != kCompressionNone ? 12 : 0;
    default: return 0;
    }
}

// Bitmap files built in memory: a plain description of the picture and the
// bytes of the file it makes, plus the cut and damaged forms made from those
// bytes. Used by the tests, the fuzz seeds, the bench and the pattern
// generator. Header-only, standard C++ only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

using Bytes = std::vector<uint8_t>;

// Offsets in the file of the fields of the 40-byte header and of the larger
// ones that begin as it does.
constexpr size_t kFileSizeAt = 2;
constexpr size_t kReservedAt = 6;
constexpr size_t kPixelOffsetAt = 10;
constexpr size_t kHeaderSizeAt = 14;
constexpr size_t kWidthAt = 18;
constexpr size_t kHeightAt = 22;
constexpr size_t kPlanesAt = 26;
constexpr size_t kBitsAt = 28;
constexpr size_t kCompressionAt = 30;
constexpr size_t kImageSizeAt = 34;
constexpr size_t kXResolutionAt = 38;
constexpr size_t kYResolutionAt = 42;
constexpr size_t kColorsUsedAt = 46;
constexpr size_t kColorsImportantAt = 50;
constexpr size_t kTableAt = 54;  // the colour table (or the bit masks) after a 40-byte header

constexpr uint32_t kCompressionRgb = 0;
constexpr uint32_t kCompressionBitFields = 3;

// A bitmap file as a picture. Every field is written as it stands, so a
// hostile form is one changed field; sizes below 1 give no columns or rows
// (the header still says what the field holds).
struct BmpPicture {
    int32_t width = 1;
    int32_t height = 1;
    uint16_t bits = 24;
    // 0xRRGGBB per entry, written whatever the depth and however many there
    // are: 4 bytes an entry, 3 after the 12-byte core header.
    std::vector<uint32_t> palette;
    // width × height values, the top row first: the table index at 1, 2, 4
    // and 8 bits, the stored value at 16 and 32 bits, 0xRRGGBB at 24 bits.
    // Pixels the vector does not reach are 0.
    std::vector<uint32_t> pixels;
    bool top_down = false;     // height stored negative, the top row first in the file
    uint32_t header_size = 40;  // laid out as 12 (core), 40, 52, 56, 108 or 124; other values over 40
    uint16_t planes = 1;
    uint32_t compression = kCompressionRgb;
    uint32_t colors_used = 0;
    // Red, green, blue (and alpha) masks: inside a header of 52 bytes or more
    // (as many as it holds), after any other header.
    std::vector<uint32_t> bit_masks;
    int32_t pixels_per_metre = 0;  // both resolutions
};

// pixels for a picture of width × height from pixel_of(x, y), y = 0 the top row.
template <typename PixelOf>
std::vector<uint32_t> PixelsOf(int32_t width, int32_t height, PixelOf pixel_of)
{
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) pixels.push_back(static_cast<uint32_t>(pixel_of(x, y)));
    return pixels;
}

// A 24-bit pattern from rows of '#' (ink: blue 0, red and green set, so only
// the blue byte can make it ink) and '.' (paper: blue 1), the top row first.
inline BmpPicture PatternFromText(const std::vector<std::string>& rows)
{
    BmpPicture picture;
    picture.width = static_cast<int32_t>(rows[0].size());
    picture.height = static_cast<int32_t>(rows.size());
    picture.bits = 24;
    picture.pixels = PixelsOf(picture.width, picture.height,
                              [&](int32_t x, int32_t y) { return rows[y][x] == '#' ? 0xFFFF00u : 0x000001u; });
    return picture;
}

inline void PutLe(Bytes& file, size_t at, int bytes, uint32_t value)
{
    for (int i = 0; i < bytes; ++i) file[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// The little-endian number of `bytes` bytes (at most 4) at `at`.
inline uint32_t GetLe(const Bytes& file, size_t at, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | file[at + static_cast<size_t>(i)];
    return value;
}

// Bytes of one stored row: bits × width rounded up to 4 bytes.
inline size_t StrideOf(const BmpPicture& picture)
{
    size_t columns = picture.width > 0 ? static_cast<size_t>(picture.width) : 0;
    return (size_t{picture.bits} * columns + 31) / 32 * 4;
}

inline size_t RowCountOf(const BmpPicture& picture)
{
    return picture.height > 0 ? static_cast<size_t>(picture.height) : 0;
}

// How many bytes the info header takes in the file.
inline size_t HeaderLengthOf(const BmpPicture& picture)
{
    if (picture.header_size == 12) return 12;
    return picture.header_size > 40 && picture.header_size <= 124 ? picture.header_size : 40;
}

inline uint32_t PixelOf(const BmpPicture& picture, size_t x, size_t y)
{
    size_t at = y * static_cast<size_t>(picture.width) + x;
    return at < picture.pixels.size() ? picture.pixels[at] : 0;
}

// Packs picture row y into its stored form: below 8 bits the leftmost pixel
// takes the most significant bits of a byte; wider pixels are little-endian,
// so 0xRRGGBB at 24 bits is stored blue first.
inline void PackRow(const BmpPicture& picture, size_t y, uint8_t* out)
{
    const size_t width = picture.width > 0 ? static_cast<size_t>(picture.width) : 0;
    const unsigned bits = picture.bits;
    for (size_t x = 0; x < width; ++x) {
        uint32_t value = PixelOf(picture, x, y);
        switch (bits) {
        case 1:
        case 2:
        case 4: {
            const size_t per_byte = 8 / bits;
            const unsigned shift = static_cast<unsigned>(8 - bits * (x % per_byte + 1));
            out[x / per_byte] = static_cast<uint8_t>(out[x / per_byte] | ((value & ((1u << bits) - 1)) << shift));
            break;
        }
        case 8:
        case 16:
        case 24:
        case 32:
            for (unsigned i = 0; i < bits / 8; ++i) out[x * (bits / 8) + i] = static_cast<uint8_t>(value >> (8 * i));
            break;
        default:
            break;  // other depths: rows of the declared size, all zero
        }
    }
}

// The whole file: 14-byte file header, info header, bit masks, colour table,
// rows padded to 4 bytes.
inline Bytes BmpBytes(const BmpPicture& picture)
{
    const bool core = picture.header_size == 12;
    const size_t header = HeaderLengthOf(picture);
    const size_t masks_in_header = header >= 56 ? 4 : header >= 52 ? 3 : 0;
    const size_t masks_after = masks_in_header ? 0 : picture.bit_masks.size();
    const size_t entry = core ? 3 : 4;
    const size_t pixel_offset = 14 + header + 4 * masks_after + entry * picture.palette.size();
    const size_t stride = StrideOf(picture);
    const size_t rows = RowCountOf(picture);
    Bytes file(pixel_offset + stride * rows, 0);

    file[0] = 'B';
    file[1] = 'M';
    PutLe(file, kFileSizeAt, 4, static_cast<uint32_t>(file.size()));
    PutLe(file, kPixelOffsetAt, 4, static_cast<uint32_t>(pixel_offset));
    PutLe(file, kHeaderSizeAt, 4, picture.header_size);
    // Negated in unsigned arithmetic, so that no height overflows.
    const uint32_t stored_height =
        picture.top_down ? 0u - static_cast<uint32_t>(picture.height) : static_cast<uint32_t>(picture.height);
    if (core) {
        PutLe(file, 18, 2, static_cast<uint32_t>(picture.width));
        PutLe(file, 20, 2, stored_height);
        PutLe(file, 22, 2, picture.planes);
        PutLe(file, 24, 2, picture.bits);
    } else {
        PutLe(file, kWidthAt, 4, static_cast<uint32_t>(picture.width));
        PutLe(file, kHeightAt, 4, stored_height);
        PutLe(file, kPlanesAt, 2, picture.planes);
        PutLe(file, kBitsAt, 2, picture.bits);
        PutLe(file, kCompressionAt, 4, picture.compression);
        PutLe(file, kImageSizeAt, 4, static_cast<uint32_t>(stride * rows));
        PutLe(file, kXResolutionAt, 4, static_cast<uint32_t>(picture.pixels_per_metre));
        PutLe(file, kYResolutionAt, 4, static_cast<uint32_t>(picture.pixels_per_metre));
        PutLe(file, kColorsUsedAt, 4, picture.colors_used);
    }
    const size_t masks_at = 14 + (masks_in_header ? 40 : header);
    const size_t masks = masks_in_header ? masks_in_header : masks_after;
    for (size_t i = 0; i < masks && i < picture.bit_masks.size(); ++i)
        PutLe(file, masks_at + 4 * i, 4, picture.bit_masks[i]);

    size_t at = 14 + header + 4 * masks_after;
    for (uint32_t rgb : picture.palette) {
        PutLe(file, at, 3, rgb);  // blue, green, red
        at += entry;
    }
    for (size_t y = 0; y < rows; ++y) {
        size_t stored_row = picture.top_down ? y : rows - 1 - y;
        PackRow(picture, y, file.data() + pixel_offset + stored_row * stride);
    }
    return file;
}

// The damaged forms, from a whole file's bytes.

// The first `length` bytes (all of them when the file is shorter).
inline Bytes Cut(const Bytes& file, size_t length)
{
    return Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length < file.size() ? length : file.size()));
}

// The field of `bytes` bytes at `at` set to value, little-endian.
inline Bytes Patched(Bytes file, size_t at, int bytes, uint32_t value)
{
    PutLe(file, at, bytes, value);
    return file;
}

// The byte at `at` with the bits of `mask` flipped.
inline Bytes Flipped(Bytes file, size_t at, uint8_t mask)
{
    file[at] = static_cast<uint8_t>(file[at] ^ mask);
    return file;
}

}  // namespace kit

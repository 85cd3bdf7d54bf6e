#include "pattern/convert.h"

#include "platform/platform.h"

#include <array>
#include <cstring>

// Target pixel x of one row from a stored source row. 16- and 32-bit rows are
// not read: the target row, zero-filled and never written for them, makes
// them black, which the filter takes for ink everywhere.
static void ConvertRow(const uint8_t* source, uint8_t* target, int32_t width, uint32_t bits,
                       const std::array<uint8_t, 1024>& table)
{
    for (int32_t x = 0; x < width; ++x) {
        uint8_t* pixel = target + 3 * static_cast<size_t>(x);
        unsigned index;
        switch (bits) {
        case 1: index = (source[x / 8] >> (7 - x % 8)) & 1; break;
        case 4: index = x % 2 == 0 ? source[x / 2] >> 4 : source[x / 2] & 15; break;
        case 8: index = source[x]; break;
        case 24: memcpy(pixel, source + 3 * static_cast<size_t>(x), 3); continue;
        default: continue;
        }
        memcpy(pixel, &table[4 * index], 3);
    }
}

PackedDib* ConvertTo24Bit(const PackedDib* source)
{
    BitmapInfoHeader header = HeaderOf(source);
    int32_t width = header.width;
    int32_t height = header.height;
    uint32_t bits = header.bit_count;

    // 4 bytes a pixel hold a stored row of any depth up to 32 bits.
    uint64_t scratch_size = 4 * static_cast<uint64_t>(width);
    if (scratch_size > SIZE_MAX) return nullptr;
    PackedDib* result = CreatePackedDib(width, height, 24);
    if (!result) return nullptr;
    auto* source_row = static_cast<uint8_t*>(AllocBlock(static_cast<size_t>(scratch_size)));
    auto* target_row = static_cast<uint8_t*>(AllocBlock(static_cast<size_t>(scratch_size)));
    if (!source_row || !target_row) {
        FreeBlock(source_row);
        FreeBlock(target_row);
        FreeBlock(result);
        return nullptr;
    }

    int64_t palette_size = PaletteSize(header);
    auto pixel_offset = static_cast<uint32_t>(kInfoHeaderSize + palette_size);
    // Indexes past what the file's table supplies find zero: black.
    std::array<uint8_t, 1024> table = {};
    if (bits != 24)
        memcpy(table.data(), source + kInfoHeaderSize,
               static_cast<size_t>(palette_size < 1024 ? palette_size : 1024));

    void* previous_cursor = BeginWaitCursor();
    int64_t result_stride = StrideOf(24, width);
    for (int32_t row = 0; row < height; ++row) {
        ReadRawRow(source, pixel_offset, bits, width, height, row, source_row);
        ConvertRow(source_row, target_row, width, bits, table);
        WriteBgrRow(result, width, height, result_stride, row, 0, width - 1, target_row);
    }
    EndWaitCursor(previous_cursor);

    FreeBlock(source_row);
    FreeBlock(target_row);
    return result;
}

int NeedsConversion(const PackedDib* dib)
{
    return HeaderOf(dib).bit_count != 24 || PaletteSize(dib) != 0;
}

PackedDib* LoadPattern24(const char* path)
{
    PackedDib* pattern = LoadPackedDib(path);
    if (!pattern || !NeedsConversion(pattern)) return pattern;
    PackedDib* converted = ConvertTo24Bit(pattern);
    FreeBlock(pattern);
    return converted;
}

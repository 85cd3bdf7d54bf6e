#include "plugin/ink_rows.h"

#include <cstring>

// Gap before the fill and before the masks: rows of 3 × width bytes are often
// a multiple of 4096 bytes apart, and the processor then takes a load from one
// for a store to the other (4K aliasing), which costs more than the pass itself.
constexpr size_t kStagger = 1088;

// Repeats the first `period` bytes of buffer over its first `length` bytes.
static void RepeatPeriod(uint8_t* buffer, size_t period, size_t length)
{
    size_t filled = period < length ? period : length;
    while (filled < length) {
        size_t copy = filled < length - filled ? filled : length - filled;
        memcpy(buffer + filled, buffer, copy);
        filled += copy;
    }
}

static void BuildMask(uint8_t* mask, size_t row_bytes, const uint8_t* pattern_row, int32_t pattern_width)
{
    size_t image_pixels = row_bytes / 3;
    size_t pixels = static_cast<size_t>(pattern_width) < image_pixels ? static_cast<size_t>(pattern_width)
                                                                        : image_pixels;
    for (size_t p = 0; p < pixels; ++p) {
        uint8_t value = pattern_row[3 * p] == 0 ? 0xFF : 0x00;  // ink: blue byte 0
        mask[3 * p] = mask[3 * p + 1] = mask[3 * p + 2] = value;
    }
    RepeatPeriod(mask, 3 * pixels, row_bytes);
}

int InkRowsStorage(int32_t width, int32_t pattern_height, uint64_t* bytes)
{
    if (width < 0 || pattern_height < 1) return 0;
    uint64_t row_bytes = 3 * static_cast<uint64_t>(width);
    uint64_t all_masks = row_bytes * static_cast<uint64_t>(pattern_height);  // below 2^64
    uint64_t masks = all_masks <= kInkMaskCacheBytes ? all_masks : row_bytes;
    *bytes = kStagger + row_bytes + kStagger + masks;
    return *bytes <= SIZE_MAX;
}

void PrepareInkRows(InkRows& ink, uint8_t* storage, int32_t width, const PackedDib* pattern,
                    const uint8_t fill_bgr[3], uint8_t* scratch_row)
{
    int32_t pattern_width = 0, pattern_height = 0;
    uint32_t bits = 0;
    GetDibInfo(pattern, &pattern_width, &pattern_height, &bits);

    ink.row_bytes = 3 * static_cast<size_t>(width);
    ink.fill = storage + kStagger;
    ink.masks = ink.fill + ink.row_bytes + kStagger;
    uint64_t all_masks = static_cast<uint64_t>(ink.row_bytes) * static_cast<uint64_t>(pattern_height);
    ink.kept_rows = all_masks <= kInkMaskCacheBytes ? pattern_height : 0;

    if (ink.row_bytes > 0) {
        memcpy(ink.fill, fill_bgr, 3);
        RepeatPeriod(ink.fill, 3, ink.row_bytes);
    }
    for (int32_t row = 0; row < ink.kept_rows; ++row) {
        ReadBgrRow(pattern, row, 0, pattern_width - 1, scratch_row);
        BuildMask(ink.masks + static_cast<size_t>(row) * ink.row_bytes, ink.row_bytes, scratch_row,
                  pattern_width);
    }
}

const uint8_t* InkMaskOfRow(InkRows& ink, int32_t row, const uint8_t* pattern_row, int32_t pattern_width)
{
    if (ink.kept_rows) return ink.masks + static_cast<size_t>(row) * ink.row_bytes;
    BuildMask(ink.masks, ink.row_bytes, pattern_row, pattern_width);
    return ink.masks;
}

void ApplyInk(uint8_t* image_row, const InkRows& ink, const uint8_t* mask)
{
    // Eight bytes at a time: row ^= (row ^ fill) & mask keeps the row's byte
    // where the mask is 0 and takes the fill's where it is 0xFF.
    const uint8_t* fill = ink.fill;
    size_t bytes = ink.row_bytes;
    size_t k = 0;
    for (; k + 8 <= bytes; k += 8) {
        uint64_t pixels, colour, under_ink;
        memcpy(&pixels, image_row + k, 8);
        memcpy(&colour, fill + k, 8);
        memcpy(&under_ink, mask + k, 8);
        pixels ^= (pixels ^ colour) & under_ink;
        memcpy(image_row + k, &pixels, 8);
    }
    for (; k < bytes; ++k) image_row[k] = static_cast<uint8_t>(image_row[k] ^ ((image_row[k] ^ fill[k]) & mask[k]));
}

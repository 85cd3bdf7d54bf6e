/*
 * Works out one preview row in the caller's buffers, with no state kept between calls. The extent
 * is cut to a column count, that count limits how much of a pattern row is needed, and both then
 * drive the fill.
 */
#include "options/preview_row.h"

int32_t PreviewColumns(int32_t x0, int32_t x1)
{
    // Widened first, since x1 - x0 + 1 can overflow 32 bits.
    const int64_t columns = static_cast<int64_t>(x1) - x0 + 1;
    if (columns < 1) return 0;
    return columns > kPreviewMaxColumns ? kPreviewMaxColumns : static_cast<int32_t>(columns);
}

int32_t PreviewPatternSpan(int32_t pattern_width, int32_t columns)
{
    return pattern_width < columns ? pattern_width : columns;
}

int PreviewBackgroundIsBlack(const MeshSettings& settings)
{
    // 64-bit: components read from a file may lie outside 0..255.
    const int64_t sum = static_cast<int64_t>(settings.red) + settings.green + settings.blue;
    // 255, 255, 255 gives 255, so black; 255, 255, 254 gives 764 / 3 = 254, so white.
    return sum / 3 >= 255;
}

void FillPreviewRow(const uint8_t* pattern_row, int32_t pattern_width, int32_t columns,
                    const MeshSettings& settings, uint8_t* out)
{
    const uint8_t background = PreviewBackgroundIsBlack(settings) ? 0 : 255;
    const uint8_t ink[3] = {static_cast<uint8_t>(settings.blue & 0xFF),
                            static_cast<uint8_t>(settings.green & 0xFF),
                            static_cast<uint8_t>(settings.red & 0xFF)};
    int32_t source = 0;  // j mod pattern_width, kept without a division per pixel
    for (int32_t j = 0; j < columns; ++j) {
        uint8_t* pixel = out + 3 * j;
        if (pattern_row[3 * source] == 0) {
            pixel[0] = ink[0];
            pixel[1] = ink[1];
            pixel[2] = ink[2];
        } else {
            pixel[0] = pixel[1] = pixel[2] = background;
        }
        // Width 3 reads pixels 0, 1, 2, 0, ...; pattern_width must be at least 1.
        if (++source == pattern_width) source = 0;
    }
}

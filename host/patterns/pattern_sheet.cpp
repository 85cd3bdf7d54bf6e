/*
 * Computes where each tile of the sheet goes and paints swatches and frames into a caller's pixel
 * buffer. LayoutSheet fixes the grid, SwatchRectOf and LabelRectOf derive a tile's rectangles from
 * it, and PaintSheet clears the sheet and then frames and fills tile by tile. Pixel writes are not
 * clipped, so the buffer must be at least as large as the layout.
 */
#include "host/patterns/pattern_sheet.h"

#include "host/patterns/pattern_files.h"
#include "pattern/convert.h"
#include "pattern/dib.h"
#include "platform/platform.h"

#include <cstring>

constexpr uint8_t kUnreadableGrey = 0xC0;
constexpr uint8_t kFrameGrey = 0xA0;
constexpr uint8_t kSelectedFrame = 0x20;

SheetLayout LayoutSheet(int32_t count)
{
    // For 8 tiles: 6 columns, (8 + 5) / 6 = 2 rows, a tile height of 96 + 4 + 18 = 118, and a
    // sheet of 688 by 284 pixels.
    SheetLayout layout;
    layout.count = count;
    layout.columns = count < kSheetColumns ? count : kSheetColumns;
    layout.rows = (count + kSheetColumns - 1) / kSheetColumns;
    int32_t tile_height = kSheetSwatchSize + kSheetLabelGap + kSheetLabelHeight;
    layout.width = 2 * kSheetMargin + layout.columns * kSheetSwatchSize + (layout.columns - 1) * kSheetGap;
    layout.height = 2 * kSheetMargin + layout.rows * tile_height + (layout.rows - 1) * kSheetGap;
    return layout;
}

SheetRect SwatchRectOf(const SheetLayout& layout, int32_t index)
{
    // Tile 7 of 8 falls in column 1, row 1, so its swatch starts at 16 + 112 = 128 across and 16 +
    // 134 = 150 down. The layout needs at least one column, or this divides by zero.
    int32_t column = index % layout.columns;
    int32_t row = index / layout.columns;
    int32_t tile_height = kSheetSwatchSize + kSheetLabelGap + kSheetLabelHeight;
    SheetRect rect;
    rect.left = kSheetMargin + column * (kSheetSwatchSize + kSheetGap);
    rect.top = kSheetMargin + row * (tile_height + kSheetGap);
    rect.right = rect.left + kSheetSwatchSize;
    rect.bottom = rect.top + kSheetSwatchSize;
    return rect;
}

SheetRect LabelRectOf(const SheetLayout& layout, int32_t index)
{
    SheetRect swatch = SwatchRectOf(layout, index);
    SheetRect rect;
    // With a gap of 16, tile 0's band runs from 8 to 120 and tile 1's from 120 to 232: neighbours
    // meet but do not overlap.
    rect.left = swatch.left - kSheetGap / 2;
    rect.right = swatch.right + kSheetGap / 2;
    rect.top = swatch.bottom + kSheetLabelGap;
    rect.bottom = rect.top + kSheetLabelHeight;
    return rect;
}

static uint8_t* PixelAt(SheetPixels sheet, int32_t x, int32_t y)
{
    // Widened before multiplying, so the offset is not limited to 32 bits.
    return sheet.pixels + static_cast<size_t>(y) * sheet.stride + 3 * static_cast<size_t>(x);
}

static void FillRect(SheetPixels sheet, SheetRect rect, uint8_t blue, uint8_t green, uint8_t red)
{
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        uint8_t* pixel = PixelAt(sheet, rect.left, y);
        for (int32_t x = rect.left; x < rect.right; ++x, pixel += 3) {
            pixel[0] = blue;
            pixel[1] = green;
            pixel[2] = red;
        }
    }
}

// A frame of that width just outside the rectangle.
static void FrameRect(SheetPixels sheet, SheetRect rect, int32_t width, uint8_t grey)
{
    SheetRect outer = {rect.left - width, rect.top - width, rect.right + width, rect.bottom + width};
    // The top and bottom strips take the corners; the side strips cover only the rectangle's own
    // height. Nothing inside the rectangle is touched.
    FillRect(sheet, {outer.left, outer.top, outer.right, rect.top}, grey, grey, grey);
    FillRect(sheet, {outer.left, rect.bottom, outer.right, outer.bottom}, grey, grey, grey);
    FillRect(sheet, {outer.left, rect.top, rect.left, rect.bottom}, grey, grey, grey);
    FillRect(sheet, {rect.right, rect.top, outer.right, rect.bottom}, grey, grey, grey);
}

// The pattern tiled over the swatch; 0 when it cannot be loaded.
static int PaintSwatch(const char* path, SheetRect rect, int32_t red, int32_t green, int32_t blue,
                       SheetPixels sheet)
{
    PackedDib* pattern = LoadPattern24(path);
    // Returns before any pixel is written, leaving the swatch for PaintSheet to fill.
    if (!pattern) return 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t bits = 0;
    GetDibInfo(pattern, &width, &height, &bits);
    // Only the columns the swatch shows are read from each pattern row.
    int32_t columns = width < kSheetSwatchSize ? width : kSheetSwatchSize;
    // Large enough because columns is capped at the swatch size: a pattern 200 pixels wide has
    // only its first 96 read.
    uint8_t pattern_row[3 * kSheetSwatchSize];
    // The preview's rule: on a white fill the background turns black.
    uint8_t background = (static_cast<int64_t>(red) + green + blue) / 3 >= 255 ? 0 : 255;
    for (int32_t y = 0; y < kSheetSwatchSize; ++y) {
        // Wraps downwards: with a height of 8, swatch row 10 shows pattern row 2.
        ReadBgrRow(pattern, y % height, 0, columns - 1, pattern_row);
        uint8_t* pixel = PixelAt(sheet, rect.left, rect.top + y);
        for (int32_t x = 0; x < kSheetSwatchSize; ++x, pixel += 3) {
            // A pattern 8 wide repeats every 8 pixels; one of 96 or more never wraps here, as x
            // stays below columns.
            int ink = pattern_row[3 * (x % columns)] == 0;
            pixel[0] = ink ? static_cast<uint8_t>(blue) : background;
            pixel[1] = ink ? static_cast<uint8_t>(green) : background;
            pixel[2] = ink ? static_cast<uint8_t>(red) : background;
        }
    }
    FreeBlock(pattern);
    return 1;
}

void PaintSheet(const SheetLayout& layout, SheetTile* tiles, int32_t red, int32_t green,
                int32_t blue, SheetPixels sheet)
{
    // Cleared row by row, so any padding between the rows is left alone.
    for (int32_t y = 0; y < sheet.height; ++y) memset(PixelAt(sheet, 0, y), 0xFF, 3 * static_cast<size_t>(sheet.width));
    for (int32_t i = 0; i < layout.count; ++i) {
        SheetRect swatch = SwatchRectOf(layout, i);
        if (tiles[i].selected)
            FrameRect(sheet, swatch, 2, kSelectedFrame);
        else
            FrameRect(sheet, swatch, 1, kFrameGrey);
        // Kept in the tile so that the caller can tell which patterns failed.
        tiles[i].painted = PaintSwatch(tiles[i].path, swatch, red, green, blue, sheet);
        if (!tiles[i].painted) FillRect(sheet, swatch, kUnreadableGrey, kUnreadableGrey, kUnreadableGrey);
    }
}

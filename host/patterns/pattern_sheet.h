// The pattern sheet: one picture of every listed pattern, each a swatch of
// the pattern tiled in the fill colour with its name under it. This part lays
// the tiles out and paints the swatches; the names are drawn by the platform
// (host/platform/sheet_text.h: GDI on Windows, FreeType natively).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t kSheetSwatchSize = 96;   // each swatch is this many pixels square
constexpr int32_t kSheetMargin = 16;       // around the whole sheet
constexpr int32_t kSheetGap = 16;          // between tiles, across and down
constexpr int32_t kSheetLabelGap = 4;      // between a swatch and its name
constexpr int32_t kSheetLabelHeight = 18;  // the band the name is drawn in
constexpr int32_t kSheetColumns = 6;       // tiles a row at most

// Right and bottom are exclusive.
struct SheetRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct SheetLayout {
    int32_t count;
    int32_t columns;
    int32_t rows;
    int32_t width;
    int32_t height;
};

// The layout for count tiles (1 or more), in rows of kSheetColumns.
SheetLayout LayoutSheet(int32_t count);
// Tile index's swatch and the band under it for its name; the band reaches
// half a gap into the space on either side, so longer names still fit.
SheetRect SwatchRectOf(const SheetLayout& layout, int32_t index);
SheetRect LabelRectOf(const SheetLayout& layout, int32_t index);

// Picture rows, top row first, 3 bytes a pixel (blue, green, red).
struct SheetPixels {
    uint8_t* pixels;
    size_t stride;
    int32_t width;
    int32_t height;
};

struct SheetTile {
    const char* name;  // the pattern's file name, drawn under its swatch
    const char* path;  // the file itself
    int selected;      // the pattern of the settings: framed darker and wider
    int painted;       // set by PaintSheet: 0 when the plug-in cannot read the pattern
};

// Paints the whole sheet but the names: white, and for each tile its swatch
// and frame. A swatch shows its pattern as the filter lays it over an image
// from the swatch's top-left corner: ink in the fill colour's low bytes, the
// rest white, or black when the fill colour is white, as the dialog's preview
// does so that the ink shows. A pattern the plug-in cannot read leaves its
// swatch grey.
void PaintSheet(const SheetLayout& layout, SheetTile* tiles, int32_t red, int32_t green,
                int32_t blue, SheetPixels sheet);

// Writes the picture to path as a PNG file; 0 with a message when it cannot,
// no file being left under that name.
int WriteSheetPng(const char* path, SheetPixels sheet);

// The ink of the tiled pattern prepared once per run. For each pattern row a
// byte mask (0xFF on every byte of a pixel under ink) over a tile: a whole
// number of pattern widths, long enough to be worth a pass and short enough to
// stay in the processor's first-level cache. Laying on the fill colour is then
// a branch-free pass over the image row, tile by tile; rows without ink are
// left alone.
#pragma once

#include "pattern/dib.h"

#include <cstddef>
#include <cstdint>

// The masks of all pattern rows are kept when they fit this; otherwise the
// mask of each row is built when its image row comes.
constexpr size_t kInkMaskCacheBytes = size_t(4) << 20;

using BlendFunction = void (*)(uint8_t* row, const uint8_t* fill, const uint8_t* mask, size_t bytes);

struct InkRows {
    size_t row_bytes;    // 3 × image width
    size_t tile_bytes;   // a whole number of pattern widths, 3 bytes a pixel, at most row_bytes
    uint8_t* fill;       // the fill colour, pixel after pixel, over one tile
    uint8_t* masks;      // one tile per pattern row when kept, else one tile
    uint8_t* has_ink;    // 1 or 0 per kept pattern row
    int32_t kept_rows;   // the pattern height when the masks are kept, else 0
    BlendFunction blend; // the widest form the processor runs
};

// Bytes of storage InkRows needs for that image width and pattern size into
// *bytes; 0 when the size cannot be held in memory at all.
int InkRowsStorage(int32_t width, int32_t pattern_width, int32_t pattern_height, uint64_t* bytes);

// Lays out `ink` in `storage` and prepares the fill and, when they are kept,
// the masks of every pattern row (read through scratch_row, which must hold
// one pattern row).
void PrepareInkRows(InkRows& ink, uint8_t* storage, int32_t width, const PackedDib* pattern,
                    const uint8_t fill_bgr[3], uint8_t* scratch_row);

// Lays the fill colour on image_row wherever pattern row `row`, whose pixels
// stand in pattern_row, is ink.
void ApplyInk(uint8_t* image_row, InkRows& ink, int32_t row, const uint8_t* pattern_row,
              int32_t pattern_width);

// The ink of the tiled pattern prepared once per run. For each pattern row a
// byte mask (0xFF on every byte of a pixel under ink) over a tile: a whole
// number of pattern widths, long enough to be worth a pass and short enough to
// stay in the processor's first-level cache, followed by the start of the next
// tile, so that a pass may run on past the tile's end. Laying on the fill
// colour is then a branch-free pass over the image row, with the fill held in
// registers; rows without ink are left alone.
#pragma once

#include "pattern/dib.h"

#include <cstddef>
#include <cstdint>

// The masks of all pattern rows are kept when they fit this (about half the
// second-level cache); otherwise the mask of each row is built from the
// pattern row when its image row comes, which for tall patterns costs less than
// fetching a kept mask from further away.
constexpr size_t kInkMaskCacheBytes = size_t(256) << 10;

// The pass goes over the row in steps of 96 bytes (32 pixels, a whole number
// of vectors), so a mask holds this many bytes beyond its tile.
constexpr size_t kInkStepBytes = 96;

// The rule itself: a pattern pixel (blue, green, red) is ink when its blue byte is 0.
inline int IsInkPixel(const uint8_t* pattern_pixel) { return pattern_pixel[0] == 0; }

struct InkRows;
// Lays the fill on the image row under the mask of one pattern row.
using BlendFunction = void (*)(uint8_t* row, const InkRows& ink, const uint8_t* mask);
// Writes the mask of `pixels` pattern pixels; 1 when any of them is ink.
using MaskFunction = int (*)(uint8_t* mask, const uint8_t* pattern_row, size_t pixels);

struct InkRows {
    size_t row_bytes;    // 3 × image width
    size_t period_bytes; // 3 × the pattern pixels that reach into the image
    size_t tile_bytes;   // a whole number of periods, at most row_bytes
    size_t mask_stride;  // bytes from one kept mask to the next
    uint8_t fill[kInkStepBytes];  // the fill colour, pixel after pixel
    uint8_t* masks;      // one mask per pattern row when kept, else one
    uint8_t* has_ink;    // 1 or 0 per kept pattern row
    int32_t kept_rows;   // the pattern height when the masks are kept, else 0
    BlendFunction blend; // the widest kernels the processor runs
    MaskFunction build_mask;
    const PackedDib* pattern_to_fetch;  // its rows fetched ahead; null when it stays near anyway
    int32_t pattern_height;
    size_t pattern_stride;
};

// Bytes of storage InkRows needs for that image width and pattern size into
// *bytes; 0 when the size cannot be held in memory at all.
int InkRowsStorage(int32_t width, int32_t pattern_width, int32_t pattern_height, uint64_t* bytes);

// Lays out `ink` in `storage` and prepares the fill and, when they are kept,
// the masks of every pattern row (read through scratch_row, which must hold
// one pattern row).
void PrepareInkRows(InkRows& ink, uint8_t* storage, int32_t width, const PackedDib* pattern,
                    const uint8_t fill_bgr[3], uint8_t* scratch_row);

// Switches `ink` to the kernels that need nothing beyond the processor's
// baseline, as processors without AVX2 run it.
void UsePortableInkKernels(InkRows& ink);

// Asks the processor to fetch the pattern's row `row` into its cache
// meanwhile, when the pattern is too large to stay there on its own.
void FetchPatternRowAhead(const InkRows& ink, int32_t row);

// Lays the fill colour on image_row wherever pattern row `row`, whose pixels
// stand in pattern_row, is ink.
void ApplyInk(uint8_t* image_row, const InkRows& ink, int32_t row, const uint8_t* pattern_row);

// The ink of the tiled pattern prepared once per run: for a pattern row, a byte
// mask over a whole image row (0xFF on every byte of a pixel under ink), so
// that laying on the fill colour is a branch-free pass over the row's bytes.
#pragma once

#include "pattern/dib.h"

#include <cstddef>
#include <cstdint>

// Masks of all pattern rows are kept when they fit this; otherwise the mask of
// each row is built when the row comes.
constexpr size_t kInkMaskCacheBytes = size_t(4) << 20;

struct InkRows {
    size_t row_bytes;      // 3 × image width
    uint8_t* fill;         // the fill colour, pixel after pixel, row_bytes long
    uint8_t* masks;        // pattern height masks when kept, else one
    int32_t kept_rows;     // pattern height when all masks are kept, else 0
};

// Bytes of storage InkRows needs for that image width and pattern height
// into *bytes; 0 when the size cannot be held in memory at all.
int InkRowsStorage(int32_t width, int32_t pattern_height, uint64_t* bytes);

// Lays out `ink` in `storage` and prepares the fill and, when they are kept,
// the masks of every pattern row (read through scratch_row, which must hold
// one pattern row).
void PrepareInkRows(InkRows& ink, uint8_t* storage, int32_t width, const PackedDib* pattern,
                    const uint8_t fill_bgr[3], uint8_t* scratch_row);

// The mask for pattern row `row`, whose pixels stand in pattern_row.
const uint8_t* InkMaskOfRow(InkRows& ink, int32_t row, const uint8_t* pattern_row,
                            int32_t pattern_width);

// Every byte of image_row under the mask takes the fill's byte.
void ApplyInk(uint8_t* image_row, const InkRows& ink, const uint8_t* mask);

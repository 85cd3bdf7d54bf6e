// One row of the pattern preview: the pattern tiled across the row, ink
// pixels in the fill colour, the others in the background colour.
#pragma once

#include "plugin/settings.h"

#include <cstddef>
#include <cstdint>

// Size of each of the preview's two row buffers.
constexpr size_t kPreviewRowBufferSize = 32000;
// The widest preview row: one row of the presenter's surface, which also fits
// the buffers (3 bytes a pixel).
constexpr int32_t kPreviewMaxColumns = 1024;
static_assert(3 * static_cast<size_t>(kPreviewMaxColumns) <= kPreviewRowBufferSize,
              "a preview row fits its buffer");

// Columns of an extent x0 ... x1, cut to kPreviewMaxColumns; 0 when empty.
int32_t PreviewColumns(int32_t x0, int32_t x1);
// Pixels of a pattern row that a preview of `columns` columns shows.
int32_t PreviewPatternSpan(int32_t pattern_width, int32_t columns);

// 1 when the background is black: the fill colour's average, truncated, is
// 255 or more, so that white ink stays visible. Otherwise it is white.
int PreviewBackgroundIsBlack(const MeshSettings& settings);

// Fills `columns` BgrRow pixels of out: column j shows pattern pixel
// j mod pattern_width of pattern_row, ink (blue 0) in the fill colour.
void FillPreviewRow(const uint8_t* pattern_row, int32_t pattern_width, int32_t columns,
                    const MeshSettings& settings, uint8_t* out);

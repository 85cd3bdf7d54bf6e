// The pattern preview of the options dialog, drawn through the options presenter.
#pragma once

#include <windows.h>

#include <cstdint>

// Loads the current pattern afresh and draws it tiled from (0, 0) of dc, in
// the fill colour, over (x1 - x0 + 1) x (y1 - y0 + 1) pixels. Draws nothing
// when the pattern cannot be loaded.
void DrawPatternPreview(HDC dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

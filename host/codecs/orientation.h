// The EXIF (and TIFF) orientation: how the stored pixels are turned or
// mirrored to show the picture upright. 1 is as stored; 2 mirrors left to
// right; 3 turns half round; 4 mirrors top to bottom; 5 mirrors along the
// diagonal from the top left; 6 turns a quarter clockwise; 7 mirrors along
// the other diagonal; 8 turns a quarter anticlockwise.
#pragma once

#include <cstdint>

// 1 for the orientations that swap width and height (5 to 8).
inline int OrientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }
// 1 for an orientation other than 1 that turns or mirrors (2 to 8).
inline int OrientationTurns(int orientation) { return orientation >= 2 && orientation <= 8; }

// Where stored pixel (column, row) of a stored picture of width × height
// lies in the upright picture.
void UprightPlace(int orientation, int32_t width, int32_t height, int32_t column, int32_t row, int32_t* x,
                  int32_t* y);

/*
 * Maps a stored pixel to its upright place by index arithmetic alone, without touching pixel data.
 */
#include "host/codecs/orientation.h"

void UprightPlace(int orientation, int32_t width, int32_t height, int32_t column, int32_t row, int32_t* x,
                  int32_t* y)
{
    switch (orientation) {
    case 2: *x = width - 1 - column; *y = row; break;
    case 3: *x = width - 1 - column; *y = height - 1 - row; break;
    case 4: *x = column; *y = height - 1 - row; break;
    case 5: *x = row; *y = column; break;
    // In a 4 × 3 picture, stored (0, 0) goes to (2, 0), the top right.
    case 6: *x = height - 1 - row; *y = column; break;
    case 7: *x = height - 1 - row; *y = width - 1 - column; break;
    case 8: *x = row; *y = width - 1 - column; break;
    default: *x = column; *y = row; break;
    }
}

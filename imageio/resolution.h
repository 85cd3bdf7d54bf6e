// Resolution in the two units the file formats use.
#pragma once

#include <cstdint>

// Dots per inch of a resolution in pixels per metre; 0 for 0 or less.
double DpiOfPixelsPerMetre(int32_t pixels_per_metre);
// Pixels per metre, rounded, of dots per inch; 0 for 0, less, or not a
// number; at most INT32_MAX.
int32_t PixelsPerMetreOfDpi(double dpi);

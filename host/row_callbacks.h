// The row callbacks the host gives the plug-in: they copy image rows into the
// plug-in's buffer and back.
#pragma once

#include "host/image.h"

#include <cstdint>

// The image the callbacks work on, for the length of one filter run.
void BindRowImage(HostImage* image);

// Row `row` (0 the top), columns x_first … x_last, to or from `pixels`, whose
// element 0 is column x_first. Rows and columns outside the image are left
// out; 1 when anything was copied.
int __cdecl ReadImageRow(int32_t row, int32_t x_first, int32_t x_last, uint8_t* pixels,
                         int32_t extra);
int __cdecl WriteImageRow(int32_t row, int32_t x_first, int32_t x_last, uint8_t* pixels,
                          int32_t extra);

// Painting a GIMP drawable by the filter's rule, at the drawable's own pixel
// format: the pattern's ink comes from libzq_mesh.so, the fill colour is
// converted once into the format by babl, and every pixel that is not ink is
// copied as it stands, bit for bit.
#pragma once

#include "gimp/mesh_values.h"
#include "include/zq_mesh.h"

#include <libgimp/gimp.h>

#include <cstddef>
#include <cstdint>

// The ink of the whole pattern: width × height bytes, 1 for ink, row 0 the top.
struct PatternInk {
    uint8_t* ink;
    int32_t width;
    int32_t height;
};

// Loads the pattern the values name. On failure the library's status and its
// reason (a constant English phrase) say why.
ZqMeshStatus LoadPatternInk(const char* pattern, PatternInk& ink, const char** reason);
void FreePatternInk(PatternInk& ink);

// The fill colour as one pixel of a format, and how many of its leading bytes
// are colour: the alpha after them is the image's and stays.
struct FillPixel {
    uint8_t bytes[64];
    int pixel_bytes;
    int colour_bytes;
};
// The colour is taken as 8-bit R'G'B' in the format's own colour space, so
// that an 8-bit RGB layer gets the very bytes; a grey format gets the grey
// that babl (and so GIMP's own mode conversion) makes of that colour. 0 for a
// format wider than FillPixel holds.
int FillPixelFor(const Babl* format, const MeshValues& values, FillPixel& fill);

// Paints an area of pixels in that format: x0, y0 is its top-left pixel in the
// drawable's own coordinates, so that the pattern tiles from the layer's
// top-left corner.
void PaintArea(uint8_t* pixels, size_t row_stride, int x0, int y0, int width, int height, const PatternInk& ink,
               const FillPixel& fill);

// The run on the drawable: the selected part (all of it when nothing is
// selected) through the shadow buffer, in strips of tile rows (memory bounded
// by one strip), with progress; merged as
// one undo step, soft selection edges blended by GIMP. 0 when the format is
// too wide to paint (nothing changed).
int PaintDrawable(gint32 drawable, const PatternInk& ink, const MeshValues& values);

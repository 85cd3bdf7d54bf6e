// The rows between the image and the filter. The filter sees 8-bit colour
// (BGR), whatever the file holds; the output keeps what the file held (grey,
// 16 bits, alpha) wherever its format can. The host learns which pixels the
// filter painted from the filter's own rows: it hands the filter rows in
// which no pixel already has the fill colour (such a pixel's blue gets its
// lowest bit flipped), so that afterwards every pixel with the fill colour
// is one the filter painted. Painted pixels get the fill at the output's
// depth and keep their alpha; every other pixel keeps its own samples.
#pragma once

#include "host/codecs/codec.h"

#include <cstdint>

struct FillColour {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
};

inline int IsGreyFill(FillColour fill) { return fill.blue == fill.green && fill.green == fill.red; }

// What an output keeps of the input's pixels, by what its format carries
// (image_formats.h's kCarries… bits) and the fill: grey stays grey where the
// format holds grey and the fill is grey, 16 bits stay where it holds them,
// alpha where it holds alpha. What the output cannot keep is said in
// *left_out (kLeftOut… bits).
enum LeftOutBits : unsigned {
    kLeftOutAlpha = 1u << 0,  // flattened onto white
    kLeftOutDepth = 1u << 1,  // 16-bit samples rounded to 8
    kGreyBecameColour = 1u << 2,  // a coloured fill on a grey picture
};
PixelFormat OutputPixelsFor(PixelFormat source, unsigned carries, FillColour fill, unsigned* left_out);

// The filter's row: columns first … first + count - 1 of the source row as
// BGR (16-bit samples rounded to 8, grey spread to three, alpha left aside),
// no pixel equal to the fill. Gives 1 when a pixel had to be changed for that.
int FilterRowOf(const uint8_t* source, PixelFormat format, int32_t first, int32_t count, FillColour fill,
                uint8_t* bgr);

// The output row from the source row and the filter's whole row (width
// pixels): the fill where the filter painted, the source's samples
// elsewhere, alpha kept, or flattened onto white where the output has none.
void OutputRowOf(const uint8_t* source, PixelFormat source_format, const uint8_t* filtered, FillColour fill,
                 PixelFormat output_format, int32_t width, uint8_t* out);

// 1 when the output row is the filter's row itself: 8-bit colour in and out
// and no pixel changed on its way to the filter.
inline int FilterRowIsOutput(PixelFormat source, PixelFormat output, int changed)
{
    return source.channels == 3 && source.bits == 8 && output.channels == 3 && output.bits == 8 && !changed;
}

/*
 * Turns source rows into 8-bit BGR rows for the filter, and merges the filter's result back into
 * rows of the output's form. OutputPixelsFor settles that form first; each row then passes through
 * FilterRowOf, the filter and OutputRowOf. The two row functions must get the same fill, because
 * OutputRowOf takes a pixel as painted purely by its equality with the fill, which FilterRowOf has
 * kept out of the filter's input.
 */
#include "host/rows/painted_rows.h"

#include "host/codecs/image_formats.h"

#include <cstring>

static unsigned SampleAt(const uint8_t* row, size_t index, int bits)
{
    // index counts samples, not bytes, so a 16-bit row has to be aligned for uint16_t.
    return bits == 16 ? reinterpret_cast<const uint16_t*>(row)[index] : row[index];
}

static void PutSample(uint8_t* row, size_t index, unsigned value, int bits)
{
    if (bits == 16) reinterpret_cast<uint16_t*>(row)[index] = static_cast<uint16_t>(value);
    else row[index] = static_cast<uint8_t>(value);
}

// A sample from one depth at another: 16 to 8 rounded (0..65535 × 255 fits
// 32 bits), 8 to 16 as v × 257, so that 255 is 65535.
static unsigned AtDepth(unsigned value, int from, int to)
{
    if (from == to) return value;
    // Sample 400 gives (102000 + 32767) / 65535 = 2, where keeping just the high byte would give
    // 1. A value widened by 257 comes back unchanged: 128 becomes 32896, then 128 again.
    return to == 8 ? (value * 255 + 32767) / 65535 : value * 257;
}

PixelFormat OutputPixelsFor(PixelFormat source, unsigned carries, FillColour fill, unsigned* left_out)
{
    *left_out = 0;
    PixelFormat out = source;
    if (IsGrey(source) && (!(carries & kCarriesGrey) || !IsGreyFill(fill))) {
        // Two more channels turn grey into colour and leave an alpha channel in place, so the
        // alpha test below must look at out. Grey with alpha goes from 2 to 4 channels, then to 3
        // if the format has no alpha.
        out.channels += 2;
        // Reported only when the fill is the cause; a format that cannot hold grey at all sets no
        // bit.
        if (carries & kCarriesGrey) *left_out |= kGreyBecameColour;
    }
    if (HasAlpha(out) && !(carries & kCarriesAlpha)) {
        out.channels -= 1;
        *left_out |= kLeftOutAlpha;
    }
    if (out.bits == 16 && !(carries & kCarriesDeepSamples)) {
        out.bits = 8;
        *left_out |= kLeftOutDepth;
    }
    return out;
}

int FilterRowOf(const uint8_t* source, PixelFormat format, int32_t first, int32_t count, FillColour fill,
                uint8_t* bgr)
{
    const size_t channels = static_cast<size_t>(format.channels);
    const int grey = IsGrey(format);
    int changed = 0;
    if (format.bits == 8 && channels == 3) {
        // The filter's own form: the row as it is, then the few pixels that
        // have the fill.
        memcpy(bgr, source + static_cast<size_t>(first) * 3, static_cast<size_t>(count) * 3);
        for (size_t x = 0; x < static_cast<size_t>(count); ++x, bgr += 3) {
            if (bgr[0] == fill.blue && bgr[1] == fill.green && bgr[2] == fill.red) {
                // Flipping the lowest bit moves blue by one level, 255 to 254 or 0 to 1, so the
                // pixel can no longer equal the fill.
                bgr[0] ^= 1;
                changed = 1;
            }
        }
        return changed;
    }
    for (size_t x = 0; x < static_cast<size_t>(count); ++x, bgr += 3) {
        const size_t at = (static_cast<size_t>(first) + x) * channels;
        if (format.bits == 8 && !grey) {
            memcpy(bgr, source + at, 3);
        } else {
            for (size_t c = 0; c < 3; ++c)
                bgr[c] = static_cast<uint8_t>(AtDepth(SampleAt(source, grey ? at : at + c, format.bits), format.bits, 8));
        }
        // Tested after the conversion, because rounding can produce the fill: a 16-bit sample of
        // 65500 becomes 255.
        if (bgr[0] == fill.blue && bgr[1] == fill.green && bgr[2] == fill.red) {
            bgr[0] ^= 1;
            changed = 1;
        }
    }
    return changed;
}

// The fill, at the row's depth, on each pixel the filter painted.
static void PaintFilled(const uint8_t* filtered, FillColour fill, PixelFormat format, int32_t width, uint8_t* out)
{
    const size_t channels = static_cast<size_t>(format.channels);
    const int bits = format.bits;
    const unsigned colour[3] = {AtDepth(fill.blue, 8, bits), AtDepth(fill.green, 8, bits), AtDepth(fill.red, 8, bits)};
    const size_t colours = IsGrey(format) ? 1 : 3;  // a grey row has a grey fill
    for (size_t x = 0; x < static_cast<size_t>(width); ++x, filtered += 3) {
        if (filtered[0] != fill.blue || filtered[1] != fill.green || filtered[2] != fill.red) continue;
        // Stops short of the alpha sample, which keeps the value copied from the source.
        for (size_t c = 0; c < colours; ++c) PutSample(out, x * channels + c, colour[c], bits);
    }
}

void OutputRowOf(const uint8_t* source, PixelFormat source_format, const uint8_t* filtered, FillColour fill,
                 PixelFormat output_format, int32_t width, uint8_t* out)
{
    // The same form in and out: the source row with the fill where the
    // filter painted. A source pixel that had the fill went to the filter
    // changed, and comes out with the fill whether painted or not.
    if (source_format.channels == output_format.channels && source_format.bits == output_format.bits) {
        memcpy(out, source, RowBytes(source_format, width));
        PaintFilled(filtered, fill, output_format, width, out);
        return;
    }
    const size_t in_channels = static_cast<size_t>(source_format.channels);
    const size_t out_channels = static_cast<size_t>(output_format.channels);
    const int in_bits = source_format.bits;
    const int out_bits = output_format.bits;
    const int in_grey = IsGrey(source_format);
    const int out_grey = IsGrey(output_format);
    const unsigned largest = out_bits == 16 ? 65535u : 255u;
    const uint8_t fill_bytes[3] = {fill.blue, fill.green, fill.red};
    for (size_t x = 0; x < static_cast<size_t>(width); ++x, filtered += 3) {
        const size_t in_at = x * in_channels;
        const size_t out_at = x * out_channels;
        const int painted = filtered[0] == fill.blue && filtered[1] == fill.green && filtered[2] == fill.red;
        // Alpha is brought to the output's depth like the colours, so the blend below works in one
        // range; a source without alpha counts as opaque.
        unsigned alpha = HasAlpha(source_format) ? AtDepth(SampleAt(source, in_at + in_channels - 1, in_bits), in_bits, out_bits)
                                                 : largest;
        unsigned colour[3];
        for (size_t c = 0; c < 3; ++c)
            colour[c] = painted ? AtDepth(fill_bytes[c], 8, out_bits)
                                : AtDepth(SampleAt(source, in_grey ? in_at : in_at + c, in_bits), in_bits, out_bits);
        // At 8 bits, colour 100 with alpha 128 gives (12800 + 32385 + 127) / 255 = 177, and alpha
        // 0 gives plain white. Painted pixels are blended too, with the fill as their colour.
        if (HasAlpha(source_format) && !HasAlpha(output_format)) {
            // Onto white: c × a + white × (1 - a), rounded.
            for (unsigned& value : colour)
                value = static_cast<unsigned>((uint64_t{value} * alpha + uint64_t{largest} * (largest - alpha) + largest / 2) /
                                              largest);
        }
        // One sample is enough: OutputPixelsFor keeps grey only for a grey source with a grey
        // fill, so the three colours are equal.
        if (out_grey) {
            PutSample(out, out_at, colour[0], out_bits);
        } else {
            for (size_t c = 0; c < 3; ++c) PutSample(out, out_at + c, colour[c], out_bits);
        }
        if (HasAlpha(output_format)) PutSample(out, out_at + out_channels - 1, alpha, out_bits);
    }
}

// Conversion of bitmaps of any depth to 24-bit packed DIBs.
#pragma once

#include "pattern/dib.h"

// Bytes of colour table after the 40-byte header.
int64_t PaletteSize(const BitmapInfoHeader& header);
int64_t PaletteSize(const PackedDib* dib);

// A new zero-filled (all black) dib of that size and depth, without a colour
// table; null when the size does not fit or there is no memory.
PackedDib* CreatePackedDib(int32_t width, int32_t height, uint32_t bits_per_pixel);

// A new 24-bit copy of a dib as LoadPackedDib accepts it, every pixel looked up
// in the colour table (1, 4, 8 bits) or copied (24 bits); 16- and 32-bit
// pictures come out black. Null when memory runs out; the source is untouched.
PackedDib* ConvertTo24Bit(const PackedDib* source);

// 1 when the filter cannot read the dib's rows as they stand: not 24 bits, or
// 24 bits with a colour table before the rows.
int NeedsConversion(const PackedDib* dib);

// Loads a pattern file as a 24-bit dib whose rows ReadBgrRow reads, converting
// it when needed; null when it cannot be had.
PackedDib* LoadPattern24(const char* path);

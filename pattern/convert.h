// Conversion of bitmaps of any depth to 24-bit packed DIBs.
#pragma once

#include "pattern/dib.h"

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

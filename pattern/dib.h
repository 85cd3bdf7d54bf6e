// Bitmap files held in one memory block (a packed DIB: the 40-byte info
// header, the colour table, then the pixel rows bottom-up), and row access.
// The format's record and size rules are platform/bitmap_format.h's.
#pragma once

#include "platform/bitmap_format.h"

#include <cstddef>
#include <cstdint>

using PackedDib = uint8_t;

BitmapInfoHeader HeaderOf(const PackedDib* dib);

// PaletteSize of the dib's own header.
int64_t PaletteSize(const PackedDib* dib);

// A new zero-filled (all black) dib of that size and depth, without a colour
// table; null when the size does not fit or there is no memory.
PackedDib* CreatePackedDib(int32_t width, int32_t height, uint32_t bits_per_pixel);

// Loads a bitmap file, less its 14-byte file header, into a new block of the
// size its info header implies (header, colour table and rows; what follows
// them in the file is not read). The info header is checked before anything
// more is read. Nothing (null) when the file cannot be read, or when it is
// not a bitmap whose rows can be read safely: a regular file, the 40-byte
// header, width and height of at least 1, one plane, 1, 4, 8, 16, 24 or 32
// bits, no compression (bit fields allowed at 16 and 32 bits), and the
// header, colour table and rows all inside the file.
PackedDib* LoadPackedDib(const char* path);
// LoadPackedDib that, when it gives null, says why in *why as a short English
// phrase (OpenBitmapFileTellingWhy's, or WhyDibIsRefused's words).
PackedDib* LoadPackedDibTellingWhy(const char* path, const char** why);
// 1 when block (of size bytes) is a packed DIB as LoadPackedDib accepts it.
int IsReadablePackedDib(const PackedDib* block, size_t size);
// Why LoadPackedDib refuses the block, as a short English phrase ("the header
// is not the 40-byte form"); null when it accepts it.
const char* WhyDibIsRefused(const PackedDib* block, size_t size);

// Width, height and bits per pixel from the header; nothing written without dib.
void GetDibInfo(const PackedDib* dib, int32_t* width, int32_t* height, uint32_t* bits_per_pixel);

// Copies the span x0 … x1 of picture row `row` (0 is the top row) of a 24-bit
// dib to `row_out`, whose element 0 is column x0. Columns left of 0 are passed
// over, the span is cut at the right edge. 1 when something was copied.
int ReadBgrRow(const PackedDib* dib, int32_t row, int32_t x0, int32_t x1, uint8_t* row_out);
// The same range rule, copying from `row_in` into a 24-bit dib whose geometry
// the caller gives.
int WriteBgrRow(PackedDib* dib, int32_t width, int32_t height, int64_t stride, int32_t row,
                int32_t x0, int32_t x1, const uint8_t* row_in);
// Copies stored row `row` (0 the top row) of a dib of any depth, whose rows
// begin pixel_offset bytes into the block. No range check: 0 <= row < height,
// and row_out holds a stored row.
int ReadRawRow(const PackedDib* dib, uint32_t pixel_offset, uint32_t bits_per_pixel, int32_t width,
               int32_t height, int32_t row, uint8_t* row_out);

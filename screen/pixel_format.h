// Packing of BgrRows into the pixel formats of a display surface, with the
// ordered dithering of the 15- and 16-bit formats. Pure arithmetic: the
// presenter writes the result into its surface and copies it to the screen.
#pragma once

#include <cstdint>

// Entry k is the bit that stands for target column x with x AND 7 = k.
extern const uint8_t DitherColumnMask[8];
// Pattern level of a channel that keeps 5 bits, by its 3 dropped bits.
extern const uint8_t DitherLevel8[8];
// Pattern level of the 6-bit green channel, by its 2 dropped bits.
extern const uint8_t DitherLevel4[4];
// 16 levels of 8 rows: bit k of byte (y AND 7) set raises column x AND 7 = k.
extern const uint8_t DitherPattern[16][8];

// 1 when the cell at target (x, y) is raised at that level, else 0.
int DitherRaise(int level, int32_t x, int32_t y);

// A 5-bit channel: raised by 8 where the pattern says so (never from 247 up),
// then cut to its top 5 bits.
int DitherTo5Bits(int value, int32_t x, int32_t y);
// The 6-bit green of depth 16: raised by 4 (never from 251 up), top 6 bits.
int DitherTo6Bits(int value, int32_t x, int32_t y);

// count pixels of row (blue, green, red) as 16-bit words, low byte first, into
// out. Element i belongs to target column x_first + i of target row y, which
// anchors the dither pattern to the target, not to the row.
void PackRow15(uint8_t* out, int32_t y, int32_t x_first, int32_t count, const uint8_t* row);
void PackRow16(uint8_t* out, int32_t y, int32_t x_first, int32_t count, const uint8_t* row);

// count pixels of pixel_size bytes (3 or 4): red, then green, then blue at
// their byte positions, so the later write wins where positions coincide. A
// fourth byte is left as it was.
void PackRowChannels(uint8_t* out, int32_t pixel_size, int32_t red_pos, int32_t green_pos,
                     int32_t blue_pos, int32_t count, const uint8_t* row);

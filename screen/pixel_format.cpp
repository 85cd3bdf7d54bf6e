/*
 * Turns rows of blue, green, red bytes into the bytes of a display surface. For 16-bit words each
 * channel loses its low bits, and those bits choose a dither level that decides, by target
 * position, which pixels are rounded up. The 24- and 32-bit formats keep whole channels, so their
 * bytes are only rearranged.
 */
#include "screen/pixel_format.h"

const uint8_t DitherColumnMask[8] = {1, 2, 4, 8, 16, 32, 64, 128};
// Dropped bits of 0 pick level 0, so multiples of 8 stay flat; 7 picks level 15, which raises
// every cell, so a value of 7 becomes 1 everywhere.
const uint8_t DitherLevel8[8] = {0, 2, 4, 6, 8, 10, 12, 15};
const uint8_t DitherLevel4[4] = {0, 5, 9, 15};
// Each level keeps the raised cells of the one before and adds more, so a slightly brighter value
// never darkens a cell within the same step.
const uint8_t DitherPattern[16][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // 0 of 64 cells raised
    {0x88, 0x00, 0x00, 0x00, 0x88, 0x00, 0x00, 0x00},  // 4
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // 8
    {0xAA, 0x00, 0x22, 0x00, 0xAA, 0x00, 0x22, 0x00},  // 12
    {0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00},  // 16
    {0xAA, 0x44, 0xAA, 0x00, 0xAA, 0x44, 0xAA, 0x00},  // 20
    {0xAA, 0x44, 0xAA, 0x11, 0xAA, 0x44, 0xAA, 0x11},  // 24
    {0xAA, 0x55, 0xAA, 0x11, 0xAA, 0x55, 0xAA, 0x11},  // 28
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},  // 32
    {0xAA, 0x55, 0xAA, 0xDD, 0xAA, 0x55, 0xAA, 0xDD},  // 36
    {0xAA, 0x77, 0xAA, 0xDD, 0xAA, 0x77, 0xAA, 0xDD},  // 40
    {0xAA, 0x77, 0xAA, 0xFF, 0xAA, 0x77, 0xAA, 0xFF},  // 44
    {0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF},  // 48
    {0xAA, 0xFF, 0xBB, 0xFF, 0xAA, 0xFF, 0xBB, 0xFF},  // 52
    {0xEE, 0xFF, 0xFF, 0xFF, 0xEE, 0xFF, 0xFF, 0xFF},  // 60
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // 64
};

int DitherRaise(int level, int32_t x, int32_t y)
{
    // AND 7 on the two's complement value keeps the pattern anchored for
    // negative coordinates too.
    return (DitherPattern[level][y & 7] & DitherColumnMask[x & 7]) != 0;
}

// Example: 100 is 12 * 8 + 4, and 4 picks level 8, half the cells. Those become 108 and give 13,
// the others 12, which averages to 100 / 8 = 12.5.
int DitherTo5Bits(int value, int32_t x, int32_t y)
{
    // The level comes from the value before any raise; 247 + 8 would not fit.
    if (DitherRaise(DitherLevel8[value & 7], x, y) && value < 247) value += 8;
    return value >> 3;  // 0..31
}

// Example: 130 is 32 * 4 + 2, and 2 picks level 9, so 36 of 64 cells give 33 and the rest 32.
int DitherTo6Bits(int value, int32_t x, int32_t y)
{
    if (DitherRaise(DitherLevel4[value & 3], x, y) && value < 251) value += 4;
    return value >> 2;  // 0..63
}

// Written byte by byte, so the order does not depend on the processor.
static void PutWord(uint8_t* out, int32_t i, uint32_t word)
{
    out[2 * i] = static_cast<uint8_t>(word & 0xFF);
    out[2 * i + 1] = static_cast<uint8_t>(word >> 8);
}

void PackRow15(uint8_t* out, int32_t y, int32_t x_first, int32_t count, const uint8_t* row)
{
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = x_first + i;
        const uint32_t blue = static_cast<uint32_t>(DitherTo5Bits(row[3 * i], x, y));
        const uint32_t green = static_cast<uint32_t>(DitherTo5Bits(row[3 * i + 1], x, y));
        const uint32_t red = static_cast<uint32_t>(DitherTo5Bits(row[3 * i + 2], x, y));
        // Five bits each, with the top bit clear: full red and blue without green give 0x7C1F.
        PutWord(out, i, red << 10 | green << 5 | blue);
    }
}

void PackRow16(uint8_t* out, int32_t y, int32_t x_first, int32_t count, const uint8_t* row)
{
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = x_first + i;
        const uint32_t blue = static_cast<uint32_t>(DitherTo5Bits(row[3 * i], x, y));
        const uint32_t green = static_cast<uint32_t>(DitherTo6Bits(row[3 * i + 1], x, y));
        const uint32_t red = static_cast<uint32_t>(DitherTo5Bits(row[3 * i + 2], x, y));
        // Green has six bits here, so red starts one bit higher than in PackRow15.
        PutWord(out, i, red << 11 | green << 5 | blue);
    }
}

void PackRowChannels(uint8_t* out, int32_t pixel_size, int32_t red_pos, int32_t green_pos,
                     int32_t blue_pos, int32_t count, const uint8_t* row)
{
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* pixel = out + pixel_size * i;
        pixel[red_pos] = row[3 * i + 2];
        pixel[green_pos] = row[3 * i + 1];
        pixel[blue_pos] = row[3 * i];
    }
}

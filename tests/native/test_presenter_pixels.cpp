// Packing of BgrRows into 15-, 16-, 24- and 32-bit surface pixels, with the
// ordered dither anchored to target coordinates.
#include "screen/pixel_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A row of count pixels, all (blue, green, red).
static std::vector<uint8_t> UniformRow(int32_t count, uint8_t blue, uint8_t green, uint8_t red)
{
    std::vector<uint8_t> row;
    for (int32_t i = 0; i < count; ++i) row.insert(row.end(), {blue, green, red});
    return row;
}

static uint32_t WordAt(const std::vector<uint8_t>& out, int32_t i)
{
    return out[2 * i] + 256u * out[2 * i + 1];
}

// Fields of a 5-5-5 word.
static int Red15(uint32_t w) { return (w >> 10) & 31; }
static int Green15(uint32_t w) { return (w >> 5) & 31; }
static int Blue15(uint32_t w) { return w & 31; }

// One target row y at depth 15, columns x_first ..., as "0101..." of one
// channel (blue) so a failure shows which pixel is wrong.
static std::string BlueRow15(uint8_t value, int32_t y, int32_t x_first, int32_t count)
{
    std::vector<uint8_t> row = UniformRow(count, value, 0, 0);
    std::vector<uint8_t> out(2 * count);
    PackRow15(out.data(), y, x_first, count, row.data());
    std::string text;
    for (int32_t i = 0; i < count; ++i) text += std::to_string(Blue15(WordAt(out, i)));
    return text;
}

TEST(DitherTables, EachLevelRaisesTheShareItStandsFor)
{
    // Raised cells of 64 for the 3 dropped bits of a 5-bit channel, and for the
    // 2 dropped bits of the 6-bit green.
    const int five_bit[8] = {0, 8, 16, 24, 32, 40, 48, 64};
    const int six_bit[4] = {0, 20, 36, 64};
    for (int dropped = 0; dropped < 8; ++dropped) {
        int raised = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) raised += DitherRaise(DitherLevel8[dropped], x, y);
        EXPECT_EQ(five_bit[dropped], raised) << "dropped bits " << dropped;
    }
    for (int dropped = 0; dropped < 4; ++dropped) {
        int raised = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) raised += DitherRaise(DitherLevel4[dropped], x, y);
        EXPECT_EQ(six_bit[dropped], raised) << "dropped bits " << dropped;
    }
}

TEST(PackRow15, ChannelValuesAcrossTheWholeDitherCell)
{
    struct Case {
        uint8_t value;
        const char* rows[2];  // target rows 0 and 1, columns 0 ... 7
    } cases[] = {
        {128, {"1616161616161616", "1616161616161616"}},  // 1: nothing dropped, never raised
        {7, {"11111111", "11111111"}},                // 2: level 15 raises every cell
        {4, {"01010101", "10101010"}},                // 3: level 8: a checkerboard
        {250, {"3131313131313131", "3131313131313131"}},  // 4: from 247 up never raised
        {247, {"3030303030303030", "3030303030303030"}},
        {0, {"00000000", "00000000"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.rows[0], BlueRow15(c.value, 0, 0, 8)) << "value " << int(c.value);
        EXPECT_EQ(c.rows[1], BlueRow15(c.value, 1, 0, 8)) << "value " << int(c.value);
    }
    // Level 8 is the checkerboard in every even and odd row of the cell.
    for (int32_t y = 0; y < 8; ++y)
        EXPECT_EQ(y % 2 ? "10101010" : "01010101", BlueRow15(4, y, 0, 8)) << "row " << y;
}

TEST(PackRow15, GreyOneTwoEightPacksSixteenInEachField)
{
    std::vector<uint8_t> row = UniformRow(16, 128, 128, 128);
    std::vector<uint8_t> out(32);
    for (int32_t y = 0; y < 8; ++y) {
        PackRow15(out.data(), y, 0, 16, row.data());
        for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(16u << 10 | 16u << 5 | 16u, WordAt(out, i));
    }
}

TEST(PackRow15, FieldsAndByteOrder)
{
    // Red 255, green 8 (one step), blue 0 at a cell that raises nothing extra.
    const uint8_t row[] = {0, 8, 255};
    uint8_t out[2] = {};
    PackRow15(out, 0, 0, 1, row);
    EXPECT_EQ(0x7C20u, out[0] + 256u * out[1]);  // 31 << 10 | 1 << 5, bit 15 clear
    EXPECT_EQ(0x20, out[0]);                      // low byte first
}

TEST(PackRow15, DitherIsAnchoredToTargetColumnsNotToTheRow)
{
    std::vector<uint8_t> row = UniformRow(16, 4, 2, 5);  // levels 8, 4 and 10
    std::vector<uint8_t> at0(32), at8(32), at1(32);
    for (int32_t y = 0; y < 8; ++y) {
        PackRow15(at0.data(), y, 0, 16, row.data());
        PackRow15(at8.data(), y, 8, 16, row.data());
        PackRow15(at1.data(), y, 1, 16, row.data());
        EXPECT_EQ(at0, at8) << "row " << y;
        for (int32_t i = 0; i < 15; ++i) EXPECT_EQ(WordAt(at0, i + 1), WordAt(at1, i)) << i;
    }
    // Negative target columns keep the same cell as their AND 7.
    EXPECT_EQ(BlueRow15(4, 0, 0, 8), BlueRow15(4, 0, -8, 8));
}

TEST(PackRow15, ChannelsDitherIndependently)
{
    // Red 7 always raised, green 0 never, blue 4 in a checkerboard.
    std::vector<uint8_t> row = UniformRow(8, 4, 0, 7);
    std::vector<uint8_t> out(16);
    PackRow15(out.data(), 0, 0, 8, row.data());
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(1, Red15(WordAt(out, i)));
        EXPECT_EQ(0, Green15(WordAt(out, i)));
        EXPECT_EQ(i % 2, Blue15(WordAt(out, i)));
    }
}

TEST(PackRow16, GreenKeepsSixBits)
{
    struct Case {
        uint8_t green;
        int low, high;  // the 6-bit field over the whole 8 x 8 cell lies in low ... high
        int raised_cells;
    } cases[] = {
        {3, 1, 1, 64},     // 1: level 15: always raised to 7
        {251, 62, 62, 0},  // 2: from 251 up never raised
        {252, 63, 63, 0},
        {255, 63, 63, 0},
        {1, 0, 1, 20},     // 3: level 5
        {2, 0, 1, 36},     // 4: level 9
        {128, 32, 32, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> row = UniformRow(8, 0, c.green, 0);
        std::vector<uint8_t> out(16);
        int raised = 0;
        for (int32_t y = 0; y < 8; ++y) {
            PackRow16(out.data(), y, 0, 8, row.data());
            for (int32_t i = 0; i < 8; ++i) {
                int field = static_cast<int>((WordAt(out, i) >> 5) & 63);
                EXPECT_GE(field, c.low) << "green " << int(c.green);
                EXPECT_LE(field, c.high) << "green " << int(c.green);
                raised += field != (c.green >> 2);
                EXPECT_EQ(0u, WordAt(out, i) & ~0x07E0u) << "only green is set";
            }
        }
        EXPECT_EQ(c.raised_cells, raised) << "green " << int(c.green);
    }
}

TEST(PackRow16, RedAndBlueAsAtDepthFifteenInTheirOwnFields)
{
    const uint8_t row[] = {255, 255, 255, /**/ 7, 0, 250};
    uint8_t out[4] = {};
    PackRow16(out, 0, 0, 2, row);
    EXPECT_EQ(0xFFFFu, out[0] + 256u * out[1]);
    EXPECT_EQ(31u << 11 | 1u, out[2] + 256u * out[3]);  // red 250 -> 31, blue 7 -> 1
}

TEST(PackRowChannels, PositionsFromTheProbe)
{
    const uint8_t row[] = {10, 20, 30, /**/ 40, 50, 60};  // (blue, green, red) per pixel
    // 1: blue, green, red in memory order: copied byte for byte.
    std::vector<uint8_t> out(6, 0);
    PackRowChannels(out.data(), 3, 2, 1, 0, 2, row);
    EXPECT_EQ(std::vector<uint8_t>(row, row + 6), out);
    // 2: red first; 32 bits: the fourth byte keeps what it held.
    out.assign(8, 0xAB);
    PackRowChannels(out.data(), 4, 0, 1, 2, 2, row);
    EXPECT_EQ((std::vector<uint8_t>{30, 20, 10, 0xAB, 60, 50, 40, 0xAB}), out);
    // 3: coinciding positions: blue is written last and wins.
    out.assign(3, 0);
    PackRowChannels(out.data(), 3, 0, 0, 0, 1, row);
    EXPECT_EQ((std::vector<uint8_t>{10, 0, 0}), out);
}

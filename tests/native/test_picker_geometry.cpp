/*
 * Checks the colour picker's geometry against tables of expected numbers, in both directions: hue,
 * saturation or value to a pixel or marker position, and a mouse position back to a value. The
 * painting tests also build whole rows into a byte buffer and read single pixels back from it.
 * Most numbers pin down how a fraction is rounded, so a change of divisor or of rounding shows up
 * as an error of one. The tests share no state.
 */
#include "colorsel/geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Rgb {
    int32_t red, green, blue;
};

// Pixel x of a row built for the presenter, which stores blue first.
Rgb PixelOf(const std::vector<uint8_t>& row, int32_t x)
{
    return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
}

}  // namespace

// Hue runs clockwise from the left: 90 at the top, 180 on the right, 270 at the bottom. Saturation
// is the distance from the centre over the radius, cut to a whole number: (60, 40) is 20 of 40
// away, 127.5, so 127, and red falls to 255 - 127 = 128.
TEST(DiscPainting, MapsPixelsOfAn81PixelDisc)
{
    const int32_t height = 81;  // radius 40, centre (40, 40)
    const struct {
        int32_t x, y;
        int inside;
        int32_t hue, sat;
        Rgb colour;
    } cases[] = {
        {40, 40, 1, 180, 0, {255, 255, 255}},  // the centre
        {1, 40, 1, 360, 248, {255, 7, 7}},     // atan2 gives pi left of the centre
        {0, 40, 0, 0, 0, {180, 180, 180}},     // d2 = R^2 lies outside
        {79, 40, 1, 180, 248, {7, 255, 255}},
        {40, 1, 1, 90, 248, {132, 255, 7}},
        {40, 79, 1, 270, 248, {131, 7, 255}},
        {60, 40, 1, 180, 127, {128, 255, 255}},
        {10, 10, 0, 0, 0, {180, 180, 180}},
    };
    std::vector<uint8_t> row(3 * height);
    for (const auto& c : cases) {
        // Starting at -1 exposes an output that was never written. For pixels outside the disc the
        // table's hue and saturation are not compared.
        int32_t hue = -1, sat = -1;
        EXPECT_EQ(c.inside, DiscPixelHueSat(c.x, c.y, height / 2, &hue, &sat)) << c.x << "," << c.y;
        if (c.inside) {
            EXPECT_EQ(c.hue, hue) << c.x << "," << c.y;
            EXPECT_EQ(c.sat, sat) << c.x << "," << c.y;
        }
        BuildDiscRow(c.y, height, height, row.data());
        Rgb got = PixelOf(row, c.x);
        EXPECT_EQ(c.colour.red, got.red) << c.x << "," << c.y;
        EXPECT_EQ(c.colour.green, got.green) << c.x << "," << c.y;
        EXPECT_EQ(c.colour.blue, got.blue) << c.x << "," << c.y;
    }
}

TEST(DiscPainting, CentresOnTheHeightAndGreysTheRest)
{
    // Wider than high: the disc lies against the left edge, grey to its right.
    const int32_t width = 120, height = 81;
    std::vector<uint8_t> row(3 * width);
    BuildDiscRow(40, width, height, row.data());
    Rgb centre = PixelOf(row, 40);
    EXPECT_EQ(255, centre.red);
    EXPECT_EQ(255, centre.blue);
    // Columns 0 and 80 lie exactly one radius from the centre and so are already grey; 81 is the
    // first column beyond the disc's square.
    for (int32_t x : {0, 80, 81, 100, 119}) {
        Rgb grey = PixelOf(row, x);
        EXPECT_EQ(180, grey.red) << x;
        EXPECT_EQ(180, grey.green) << x;
        EXPECT_EQ(180, grey.blue) << x;
    }
    // The top row touches the disc nowhere.
    BuildDiscRow(0, width, height, row.data());
    for (int32_t x = 0; x < width; ++x) EXPECT_EQ(180, PixelOf(row, x).green) << x;
}

// At hue 45, saturation 128 the offset is 40 * 128 / 255 * cos 45 = 14.2, and 40 - 14.2 = 25.8 is
// cut to 25. With saturation 0 the hue has no effect.
TEST(DiscMarker, PlacesTheCrossAtHueAndSaturation)
{
    const int32_t radius = 40;
    const struct {
        int32_t h, s, x, y;
    } cases[] = {
        {180, 255, 80, 40}, {90, 255, 40, 0}, {270, 255, 40, 80}, {45, 128, 25, 25},
        {360, 255, 0, 40},
        {0, 255, 0, 39},  // sin(-pi) is a tiny negative number, not 0
        {0, 0, 40, 40},   {123, 0, 40, 40},
    };
    for (const auto& c : cases) {
        int32_t x = -1, y = -1;
        DiscMarkerPosition(c.h, c.s, radius, &x, &y);
        EXPECT_EQ(c.x, x) << "h " << c.h << " s " << c.s;
        EXPECT_EQ(c.y, y) << "h " << c.h << " s " << c.s;
    }
}

TEST(ValueBar, RampsFromWhiteToBlackAndPlacesItsLine)
{
    const int32_t height = 81;
    const struct {
        int32_t y, grey;
    } greys[] = {{0, 255}, {1, 252}, {2, 249}, {40, 128}, {79, 4}, {80, 0}};
    // Row 1 of 81: 255 / 80 = 3.19, cut to 3, gives 252.
    for (const auto& c : greys) EXPECT_EQ(c.grey, ValueBarGrey(c.y, height)) << c.y;

    const struct {
        int32_t v, row;
    } lines[] = {{255, 0}, {128, 41}, {127, 41}, {1, 81}, {0, 81}};  // 81: just below the bar
    // The line's row fits a division by the full height, unlike the grey: 128 * 81 / 255 = 40.7,
    // cut to 40, gives 81 - 40 = 41.
    for (const auto& c : lines) EXPECT_EQ(c.row, ValueMarkerRow(c.v, height)) << c.v;

    // Five pixels take 15 bytes; the last three are guards that must keep 0xEE.
    std::vector<uint8_t> row(3 * 5 + 3, 0xEE);
    BuildValueBarRow(40, 5, height, row.data());
    for (int32_t x = 0; x < 5; ++x) {
        Rgb pixel = PixelOf(row, x);
        EXPECT_EQ(128, pixel.red);
        EXPECT_EQ(128, pixel.green);
        EXPECT_EQ(128, pixel.blue);
    }
    EXPECT_EQ(0xEE, row[15]) << "nothing beyond the bar's width";
}

TEST(ChannelBar, RampsItsPrimaryAndPlacesItsLine)
{
    const int32_t width = 97;
    const struct {
        int32_t x, level;
    } levels[] = {{0, 0}, {1, 2}, {48, 127}, {95, 252}, {96, 255}};
    for (const auto& c : levels) EXPECT_EQ(c.level, ChannelBarLevel(c.x, width)) << c.x;
    EXPECT_EQ(48, ChannelMarkerColumn(128, width));
    EXPECT_EQ(96, ChannelMarkerColumn(255, width));
    EXPECT_EQ(0, ChannelMarkerColumn(0, width));

    std::vector<uint8_t> row(3 * width + 3, 0xEE);
    // The buffer is reused, so the zeros expected also show that each call overwrites the previous
    // channel's ramp.
    for (int32_t channel = 0; channel < 3; ++channel) {
        BuildChannelBarRow(channel, width, row.data());
        Rgb pixel = PixelOf(row, 48);
        EXPECT_EQ(channel == 0 ? 127 : 0, pixel.red) << channel;
        EXPECT_EQ(channel == 1 ? 127 : 0, pixel.green) << channel;
        EXPECT_EQ(channel == 2 ? 127 : 0, pixel.blue) << channel;
        EXPECT_EQ(0xEE, row[3 * width]) << "nothing beyond the bar's width";
    }
}

// The distance is cut to a whole number before scaling: (20, 80) is 42.4 from the centre, taken as
// 42, and 42 * 255 / 50 gives 214, where the uncut distance would give 216.
TEST(DiscDrag, GivesHueAndSaturationOfTheHundredPixelDisc)
{
    const int32_t radius = 50;
    const struct {
        int32_t x, y, h, s;
    } cases[] = {
        {50, 0, 90, 255},   {75, 50, 180, 127},  {50, 50, 180, 0},   {20, 80, 315, 214},
        {0, 50, 360, 255},  {0, 49, 2, 255},     {0, 51, 358, 255},  {99, 50, 180, 249},
        // Far outside the disc: saturation stays 255, the hue follows the direction.
        {-2000, 50, 360, 255}, {50, 5000, 270, 255}, {3050, 50, 180, 255},
    };
    for (const auto& c : cases) {
        int32_t h = -1, s = -1;
        DiscDragHueSat(c.x, c.y, radius, &h, &s);
        EXPECT_EQ(c.h, h) << c.x << "," << c.y;
        EXPECT_EQ(c.s, s) << c.x << "," << c.y;
    }
}

// Dividing by the length less one lets the last pixel reach the end of the range: 48 * 255 / 95 =
// 128.8 gives 128, and 95 gives 255.
TEST(BarDrag, GivesTheClampedValue)
{
    const struct {
        int32_t y, value;
    } value_bar[] = {{0, 255}, {40, 125}, {79, 0}, {-5, 255}, {200, 0}, {-30000, 255}};
    for (const auto& c : value_bar) EXPECT_EQ(c.value, ValueBarDragValue(c.y, 80)) << c.y;

    const struct {
        int32_t x, value;
    } channel_bar[] = {{0, 0}, {48, 128}, {95, 255}, {120, 255}, {-7, 0}, {30000, 255}};
    for (const auto& c : channel_bar) EXPECT_EQ(c.value, ChannelBarDragValue(c.x, 96)) << c.x;
}

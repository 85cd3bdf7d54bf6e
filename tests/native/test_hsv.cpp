/*
 * Pins the exact integers that the RGB and HSV conversions give, so a change in rounding shows up
 * as a failure. The two conversions run over tables of inputs and results and hand their answers
 * back through pointers. SyncColor works on the global picker_color instead, so its steps share
 * that record and depend on their order.
 */
#include "colorsel/hsv.h"

#include <gtest/gtest.h>

namespace {

// Holds red, green, blue or hue, saturation, value, in the order the conversion takes them.
struct Triple {
    int32_t a, b, c;
};

struct ConversionCase {
    Triple in;
    Triple out;
};

}  // namespace

// Saturation is the spread scaled to 255 and cut: 200, 100, 50 gives 150 * 255 / 200 = 191.25, so
// 191.
TEST(RgbToHsv, GivesTheTruncatedHueSaturationAndValue)
{
    const ConversionCase cases[] = {
        {{255, 128, 0}, {30, 255, 255}},
        {{200, 100, 50}, {20, 191, 200}},
        {{10, 20, 30}, {209, 170, 30}},
        {{51, 102, 153}, {209, 170, 153}},
        {{255, 0, 1}, {0, 255, 255}},      // x = -1 truncates to hue 0, not 359
        {{255, 0, 5}, {359, 255, 255}},    // x = -5 gives -1, wrapped to 359
        {{255, 0, 255}, {300, 255, 255}},  // two largest components tie
        {{0, 255, 255}, {180, 255, 255}},
        {{255, 255, 0}, {60, 255, 255}},
        {{128, 128, 128}, {0, 0, 128}},
        {{0, 0, 0}, {0, 0, 0}},
        {{255, 255, 255}, {0, 0, 255}},
    };
    for (const ConversionCase& c : cases) {
        // No case expects -1, so an output left unwritten fails the checks.
        int32_t h = -1, s = -1, v = -1;
        RgbToHsv(c.in.a, c.in.b, c.in.c, &h, &s, &v);
        EXPECT_EQ(c.out.a, h) << c.in.a << "," << c.in.b << "," << c.in.c;
        EXPECT_EQ(c.out.b, s) << c.in.a << "," << c.in.b << "," << c.in.c;
        EXPECT_EQ(c.out.c, v) << c.in.a << "," << c.in.b << "," << c.in.c;
    }
}

// With 60 degrees to 255 steps, -4 comes to -240 / 255, which truncates to 0; -5 is the first to
// reach -1 and wrap.
TEST(RgbToHsv, SmallNegativeSextantPositionsGiveHueZero)
{
    // x = bc - gc with red largest; blue slightly above green makes x -1..-4.
    for (int32_t blue = 1; blue <= 4; ++blue) {
        int32_t h = -1, s = -1, v = -1;
        RgbToHsv(255, 0, blue, &h, &s, &v);
        EXPECT_EQ(0, h) << "blue " << blue;
    }
}

// The way back is not exact: 51, 102, 153 becomes 209, 170, 153 above, and that returns here with
// green 103.
TEST(HsvToRgb, GivesTheTruncatedComponents)
{
    const ConversionCase cases[] = {
        {{30, 255, 255}, {255, 127, 0}},
        {{209, 170, 153}, {51, 103, 153}},
        {{30, 200, 180}, {180, 109, 38}},
        {{45, 255, 255}, {255, 191, 0}},
        {{90, 128, 255}, {192, 255, 127}},
        {{300, 255, 128}, {128, 0, 128}},
        {{360, 255, 255}, {255, 0, 0}},  // 360 is taken as 0
        {{0, 255, 255}, {255, 0, 0}},
        {{200, 0, 77}, {77, 77, 77}},    // no saturation: hue ignored
        {{359, 0, 77}, {77, 77, 77}},
        {{120, 255, 255}, {0, 255, 0}},
        {{240, 255, 255}, {0, 0, 255}},
    };
    for (const ConversionCase& c : cases) {
        int32_t r = -1, g = -1, b = -1;
        HsvToRgb(c.in.a, c.in.b, c.in.c, &r, &g, &b);
        EXPECT_EQ(c.out.a, r) << c.in.a << "," << c.in.b << "," << c.in.c;
        EXPECT_EQ(c.out.b, g) << c.in.a << "," << c.in.b << "," << c.in.c;
        EXPECT_EQ(c.out.c, b) << c.in.a << "," << c.in.b << "," << c.in.c;
    }
}

TEST(SyncColor, WritesOnlyTheHalfThatWasNotChanged)
{
    // The HSV half starts at 999, outside its range, so a stale value cannot pass for a converted
    // one.
    picker_color = {255, 128, 0, 999, 999, 999};
    SyncColor(kSyncFromRgb);
    EXPECT_EQ(255, picker_color.r);
    EXPECT_EQ(128, picker_color.g);
    EXPECT_EQ(0, picker_color.b);
    EXPECT_EQ(30, picker_color.h);
    EXPECT_EQ(255, picker_color.s);
    EXPECT_EQ(255, picker_color.v);

    // Back from the HSV half: green drifts to 127, the HSV half stays as set.
    SyncColor(kSyncFromHsv);
    EXPECT_EQ(255, picker_color.r);
    EXPECT_EQ(127, picker_color.g);
    EXPECT_EQ(0, picker_color.b);
    EXPECT_EQ(30, picker_color.h);
    EXPECT_EQ(255, picker_color.s);
    EXPECT_EQ(255, picker_color.v);

    // Any direction other than 0 converts from HSV.
    picker_color = {0, 0, 0, 300, 255, 128};
    // RGB starts at zero, so the two 128s must come from the conversion.
    SyncColor(7);
    EXPECT_EQ(128, picker_color.r);
    EXPECT_EQ(0, picker_color.g);
    EXPECT_EQ(128, picker_color.b);
    EXPECT_EQ(300, picker_color.h);
}

// The pattern sheet's swatches: the pattern tiled from the swatch's corner in
// the fill colour, white around it (black for a white fill, as the dialog's
// preview), grey for a file the plug-in cannot read.
#include "host/patterns/pattern_sheet.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One swatch row as text: 'F' fill colour, 'w' white, 'b' black, 'g' grey.
std::string SwatchRowText(const SheetLayout& layout, int32_t index, const Bytes& pixels, size_t stride,
                          int32_t y, const uint8_t fill_bgr[3])
{
    SheetRect swatch = SwatchRectOf(layout, index);
    std::string text;
    for (int32_t x = swatch.left; x < swatch.left + 8; ++x) {
        const uint8_t* p = &pixels[static_cast<size_t>(swatch.top + y) * stride + 3 * static_cast<size_t>(x)];
        if (p[0] == fill_bgr[0] && p[1] == fill_bgr[1] && p[2] == fill_bgr[2]) text += 'F';
        else if (p[0] == 255 && p[1] == 255 && p[2] == 255) text += 'w';
        else if (p[0] == 0 && p[1] == 0 && p[2] == 0) text += 'b';
        else if (p[0] == 0xC0 && p[1] == 0xC0 && p[2] == 0xC0) text += 'g';
        else text += '?';
    }
    return text;
}

TEST(PatternSheet, SwatchesTileThePatternInTheFillColour)
{
    std::string dir = UseScratchModuleDir("sheet");
    // 3 x 2, top row ink at x = 0, bottom row ink at x = 1 and 2.
    kit::BmpPicture picture;
    picture.width = 3;
    picture.height = 2;
    picture.pixels = kit::PixelsOf(3, 2, [](int32_t x, int32_t y) { return (y == 0) == (x == 0) ? 0xFFFF00u : 0xFFFFFFu; });
    WriteFileBytes(dir + "zq_mesh/p.bmp", kit::BmpBytes(picture));
    WriteFileBytes(dir + "zq_mesh/bad.bmp", Bytes{'B', 'M', 1, 2, 3});

    struct Case {
        int32_t red, green, blue;
        const char* top_row;     // the first 8 pixels of swatch rows 0 and 1
        const char* second_row;
    };
    const Case cases[] = {
        {10, 20, 30, "FwwFwwFw", "wFFwFFwF"},     // 1: white around the ink
        {255, 255, 254, "FwwFwwFw", "wFFwFFwF"},  // 2: average 254: still white
        {255, 255, 255, "FbbFbbFb", "bFFbFFbF"},  // 3: a white fill on black
    };
    const std::string good = dir + "zq_mesh/p.bmp";
    const std::string bad = dir + "zq_mesh/bad.bmp";
    SheetTile tiles[2] = {{"p.bmp", good.c_str(), 0, 0}, {"bad.bmp", bad.c_str(), 1, 0}};
    SheetLayout layout = LayoutSheet(2);
    size_t stride = 3 * static_cast<size_t>(layout.width);
    for (const Case& c : cases) {
        Bytes pixels(stride * static_cast<size_t>(layout.height), 0x55);
        PaintSheet(layout, tiles, c.red, c.green, c.blue, {pixels.data(), stride, layout.width, layout.height});
        const uint8_t fill[3] = {static_cast<uint8_t>(c.blue), static_cast<uint8_t>(c.green),
                                 static_cast<uint8_t>(c.red)};
        EXPECT_EQ(c.top_row, SwatchRowText(layout, 0, pixels, stride, 0, fill)) << c.red;
        EXPECT_EQ(c.second_row, SwatchRowText(layout, 0, pixels, stride, 1, fill)) << c.red;
        EXPECT_EQ(c.top_row, SwatchRowText(layout, 0, pixels, stride, 94, fill)) << "rows repeat down the swatch";
        EXPECT_EQ("gggggggg", SwatchRowText(layout, 1, pixels, stride, 0, fill));
        EXPECT_EQ(1, tiles[0].painted);
        EXPECT_EQ(0, tiles[1].painted);
    }
}

TEST(PatternSheet, LayoutInRowsOfSix)
{
    SheetLayout one = LayoutSheet(1);
    EXPECT_EQ(2 * kSheetMargin + kSheetSwatchSize, one.width);
    SheetLayout seven = LayoutSheet(7);
    EXPECT_EQ(6, seven.columns);
    EXPECT_EQ(2, seven.rows);
    SheetRect last = SwatchRectOf(seven, 6);
    SheetRect first = SwatchRectOf(seven, 0);
    EXPECT_EQ(first.left, last.left);
    EXPECT_EQ(seven.height - kSheetMargin, LabelRectOf(seven, 6).bottom);
    EXPECT_EQ(seven.width - kSheetMargin, SwatchRectOf(seven, 5).right);
}

}  // namespace

// Rows of the pattern preview: the pattern tiled in the fill colour over a
// white background, or a black one for a pure white fill.
#include "options/preview_row.h"
#include "pattern/convert.h"
#include "pattern/dib.h"
#include "platform/platform.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

static MeshSettings Fill(int32_t red, int32_t green, int32_t blue)
{
    MeshSettings settings = {};
    settings.red = red;
    settings.green = green;
    settings.blue = blue;
    return settings;
}

// A row as letters: 'i' ink (the fill colour), 'w' white, 'b' black, '?' other.
static std::string Letters(const uint8_t* row, int32_t count, const MeshSettings& fill)
{
    std::string text;
    for (int32_t j = 0; j < count; ++j) {
        const uint8_t* p = row + 3 * j;
        if (p[0] == (fill.blue & 0xFF) && p[1] == (fill.green & 0xFF) && p[2] == (fill.red & 0xFF))
            text += 'i';
        else if (p[0] == 255 && p[1] == 255 && p[2] == 255) text += 'w';
        else if (p[0] == 0 && p[1] == 0 && p[2] == 0) text += 'b';
        else text += '?';
    }
    return text;
}

TEST(PreviewBackground, BlackOnlyWhenTheFillAveragesToWhite)
{
    struct Case {
        int32_t red, green, blue;
        int black;
    } cases[] = {
        {255, 255, 255, 1},                    // 1: white ink on black
        {255, 255, 254, 0},                    // 2: average 254: white background
        {0, 0, 0, 0},
        {300, 255, 210, 1},                    // 3: out of range, average 255
        {INT32_MAX, INT32_MAX, INT32_MAX, 1},  // 4: the sum does not overflow
        {INT32_MIN, INT32_MIN, INT32_MIN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.black, PreviewBackgroundIsBlack(Fill(c.red, c.green, c.blue)))
            << c.red << "," << c.green << "," << c.blue;
}

TEST(FillPreviewRow, TilesTheRowInkWhereBlueIsZero)
{
    // Ink, paper (blue 1), ink with colour, paper (blue 255 but red 0).
    const uint8_t pattern[] = {0, 0, 0, 1, 0, 0, 0, 200, 200, 255, 0, 0};
    uint8_t out[3 * 10] = {};
    MeshSettings fill = Fill(10, 20, 30);
    FillPreviewRow(pattern, 4, 10, fill, out);
    EXPECT_EQ("iwiwiwiwiw", Letters(out, 10, fill));
    EXPECT_EQ(30, out[0]);  // blue, green, red of the fill colour
    EXPECT_EQ(20, out[1]);
    EXPECT_EQ(10, out[2]);

    MeshSettings white = Fill(255, 255, 255);
    FillPreviewRow(pattern, 3, 7, white, out);
    EXPECT_EQ("ibiibii", Letters(out, 7, white));

    // Only the low byte of each component is drawn.
    MeshSettings wide = Fill(0x1FF, 0x100, 0x2AB);
    FillPreviewRow(pattern, 1, 2, wide, out);
    EXPECT_EQ((std::vector<uint8_t>{0xAB, 0x00, 0xFF, 0xAB, 0x00, 0xFF}),
              std::vector<uint8_t>(out, out + 6));
}

TEST(PreviewExtent, ColumnsAndTheSpanOfAPatternRowThatIsRead)
{
    EXPECT_EQ(99, PreviewColumns(0, 98));
    EXPECT_EQ(97, PreviewColumns(2, 98));
    EXPECT_EQ(0, PreviewColumns(5, 4));
    EXPECT_EQ(kPreviewMaxColumns, PreviewColumns(0, 5000));
    EXPECT_EQ(kPreviewMaxColumns, PreviewColumns(INT32_MIN, INT32_MAX));
    EXPECT_EQ(0, PreviewColumns(INT32_MAX, INT32_MIN));
    // A pattern wider than the preview is read only as far as it is shown.
    EXPECT_EQ(99, PreviewPatternSpan(20000, 99));
    EXPECT_EQ(3, PreviewPatternSpan(3, 99));
}

TEST(FillPreviewRow, WithRowsOfALoadedPaletteBitmap)
{
    // 3 x 2 at 4 bits: index 0 is ink (blue 0), 1 is paper.
    kit::BmpPicture picture;
    picture.width = 3;
    picture.height = 2;
    picture.bits = 4;
    picture.palette = {0xFF0000, 0x0000FF};
    picture.colors_used = 2;
    picture.pixels = kit::PixelsOf(3, 2, [](int32_t x, int32_t y) { return (x + y) % 2; });
    std::string dir = MakeScratchDir("preview");
    WriteFileBytes(dir + "p.bmp", kit::BmpBytes(picture));
    PackedDib* pattern = LoadPattern24((dir + "p.bmp").c_str());
    ASSERT_NE(nullptr, pattern);

    MeshSettings fill = Fill(0, 128, 0);
    const char* expected[] = {"iwiiwiiw", "wiwwiwwi", "iwiiwiiw"};  // rows 0, 1, 2 (= 0)
    for (int32_t i = 0; i < 3; ++i) {
        uint8_t pattern_row[9] = {};
        uint8_t out[3 * 8] = {};
        ReadBgrRow(pattern, i % 2, 0, PreviewPatternSpan(3, 8) - 1, pattern_row);
        FillPreviewRow(pattern_row, PreviewPatternSpan(3, 8), 8, fill, out);
        EXPECT_EQ(expected[i], Letters(out, 8, fill)) << "row " << i;
    }
    FreeBlock(pattern);
}

// The prepared-ink filter run gives exactly what the plain per-pixel rule
// gives, whatever the widths; what the host sees of the buffer is unchanged;
// its memory does not grow with the image.
#include "platform/posix/posix_testing.h"
#include "pattern/dib.h"
#include "platform/platform.h"
#include "plugin/ink_rows.h"
#include "support/fixtures.h"
#include "tests/kit/ink_rule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

kit::InkMap RandomPattern(int32_t width, int32_t height, unsigned seed)
{
    std::mt19937 random(seed);
    return kit::InkMapOf(width, height, [&](int32_t, int32_t) { return random() % 2; });
}

kit::BmpPicture PictureOf(const kit::InkMap& pattern)
{
    kit::BmpPicture picture;
    picture.width = pattern.width;
    picture.height = pattern.height;
    picture.bits = 24;
    // Paper pixels carry a blue of 1..255; ink keeps red and green.
    picture.pixels = kit::PixelsOf(pattern.width, pattern.height, [&](int32_t x, int32_t y) {
        return pattern.ink[static_cast<size_t>(y) * pattern.width + x] ? 0x8040FFu & 0xFFFF00u
                                                                       : 0x102000u | (1 + (x + y) % 255);
    });
    return picture;
}

}  // namespace

TEST(InkRows, SameResultAsThePlainRuleForEveryShape)
{
    std::string module = UseScratchModuleDir("module");
    std::string settings = MakeScratchDir("settings");
    struct Case {
        int32_t image_width, image_height, pattern_width, pattern_height;
    } cases[] = {
        {1, 3, 1, 1},     {7, 5, 3, 2},     {8, 9, 8, 8},     {9, 4, 8, 8},
        {15, 3, 4, 3},    {16, 2, 16, 1},   {17, 6, 5, 7},    {31, 2, 2, 2},
        {100, 3, 400, 3}, {10, 12, 400, 5}, {257, 9, 64, 64}, {33, 40, 7, 33},
        // More masks than are kept: each row's mask is built as the row comes.
        {1600, 3, 1500, 1000}, {1000, 1501, 3000, 1500},
    };
    for (const Case& c : {cases[12], cases[13]}) {
        // Check that these really take the other path.
        PackedDib* pattern = CreatePackedDib(c.pattern_width, c.pattern_height, 24);
        uint64_t bytes = 0;
        ASSERT_EQ(1, InkRowsStorage(c.image_width, c.pattern_width, c.pattern_height, &bytes));
        Bytes storage(bytes);
        Bytes scratch(3 * static_cast<size_t>(c.pattern_width));
        InkRows ink;
        const uint8_t fill[3] = {1, 2, 3};
        PrepareInkRows(ink, storage.data(), c.image_width, pattern, fill, scratch.data());
        EXPECT_EQ(0, ink.kept_rows);
        FreeBlock(pattern);
    }
    unsigned seed = 1;
    for (const Case& c : cases) {
        kit::InkMap pattern = RandomPattern(c.pattern_width, c.pattern_height, seed++);
        WriteFileBytes(module + "zq_mesh/p.bmp", kit::BmpBytes(PictureOf(pattern)));
        WriteSettings(settings, 11, 22, 33, "p.bmp");
        kit::MemoryImage host;
        kit::FillImage(host, c.image_width, c.image_height);
        const uint8_t fill[3] = {33, 22, 11};
        Bytes expected = kit::InkRuleResult(host.pixels, c.image_width, c.image_height, pattern, fill);
        EXPECT_EQ(1, RunFilter(host, settings));
        EXPECT_TRUE(expected == host.pixels)
            << c.image_width << "x" << c.image_height << " under " << c.pattern_width << "x" << c.pattern_height;
    }
}

// Rows ink everywhere are copied from the fill, rows without ink left alone.
TEST(InkRows, RowsAllInkAndWithoutInk)
{
    std::string module = UseScratchModuleDir("module");
    std::string settings = MakeScratchDir("settings");
    kit::InkMap pattern = kit::InkMapOfText({"#####", ".....", "#.#..", "....#"});
    WriteFileBytes(module + "zq_mesh/p.bmp", kit::BmpBytes(PictureOf(pattern)));
    WriteSettings(settings, 9, 8, 7, "p.bmp");
    for (int32_t width : {3, 4, 5, 37, 2000}) {
        kit::MemoryImage host;
        kit::FillImage(host, width, 9);
        const uint8_t fill[3] = {7, 8, 9};
        Bytes expected = kit::InkRuleResult(host.pixels, width, 9, pattern, fill);
        EXPECT_EQ(1, RunFilter(host, settings));
        EXPECT_TRUE(expected == host.pixels) << width;
    }
}

// The host is handed one buffer: the image row, then the pattern row as read
// from the picture (what a host that looks past the row would find).
namespace {
std::vector<Bytes> pattern_parts_seen;
int32_t seen_width = 0;
int32_t seen_pattern_width = 0;
int Write(int32_t, int32_t, int32_t, uint8_t* buffer, int32_t)
{
    const uint8_t* part = buffer + 3 * seen_width;
    pattern_parts_seen.emplace_back(part, part + 3 * seen_pattern_width);
    return 0;
}
int Read(int32_t, int32_t, int32_t, uint8_t*, int32_t) { return 0; }
}  // namespace

TEST(InkRows, TheBufferHoldsThePatternRowAfterTheImageRow)
{
    std::string module = UseScratchModuleDir("module");
    std::string settings = MakeScratchDir("settings");
    kit::InkMap pattern = RandomPattern(5, 3, 7);
    kit::BmpPicture picture = PictureOf(pattern);
    WriteFileBytes(module + "zq_mesh/p.bmp", kit::BmpBytes(picture));
    WriteSettings(settings, 1, 2, 3, "p.bmp");
    seen_width = 4;
    seen_pattern_width = 5;
    pattern_parts_seen.clear();
    RowProc read_cell = Read, write_cell = Write;
    FilterImageInfo info = {4, 7};
    ASSERT_EQ(1, FilterProc(nullptr, &info, &write_cell, &read_cell, settings.c_str()));
    ASSERT_EQ(7u, pattern_parts_seen.size());
    for (int32_t i = 0; i < 7; ++i)
        for (int32_t x = 0; x < 5; ++x) {
            uint32_t colour = kit::PixelOf(picture, x, i % 3);
            const uint8_t bgr[3] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16)};
            EXPECT_EQ(0, memcmp(&pattern_parts_seen[i][3 * x], bgr, 3)) << i << "," << x;
        }
}

// Rows generated and dropped on the fly: the plug-in's own blocks, and the
// most it holds at once, do not depend on the image's height.
namespace {
int ReadNothing(int32_t, int32_t, int32_t, uint8_t*, int32_t) { return 0; }
}  // namespace

TEST(InkRows, MemoryDoesNotGrowWithTheImage)
{
    std::string module = UseScratchModuleDir("module");
    std::string settings = MakeScratchDir("settings");
    for (auto [pw, ph] : {std::pair{8, 8}, std::pair{64, 64}, std::pair{1000, 1000}}) {
        WriteFileBytes(module + "zq_mesh/p.bmp", kit::BmpBytes(PictureOf(RandomPattern(pw, ph, 3))));
        WriteSettings(settings, 0, 0, 0, "p.bmp");
        size_t peaks[2];
        int32_t heights[2] = {10, 3000};
        for (int k = 0; k < 2; ++k) {
            RowProc read_cell = ReadNothing, write_cell = ReadNothing;
            FilterImageInfo info = {32768, heights[k]};
            size_t held = PosixBlockBytesHeld();
            PosixResetBlockBytesPeak();
            ASSERT_EQ(1, FilterProc(nullptr, &info, &write_cell, &read_cell, settings.c_str()));
            peaks[k] = PosixBlockBytesPeak() - held;
            EXPECT_EQ(held, PosixBlockBytesHeld()) << "everything given back";
        }
        EXPECT_EQ(peaks[0], peaks[1]) << pw << "x" << ph;
        EXPECT_LT(peaks[1], size_t(16) << 20) << pw << "x" << ph;
    }
}

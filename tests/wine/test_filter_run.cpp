// FilterProc driven as a host drives it: the DLL loaded from a folder of its
// own, a real window for the progress messages, patterns ImageMagick wrote.
#include "support/dialog_patterns.h"
#include "support/plugin.h"
#include "tests/kit/ink_rule.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A pattern ImageMagick wrote, with its size from the file.
struct ImageMagickPattern {
    std::vector<uint8_t> bmp;
    std::vector<uint8_t> rgb;  // ImageMagick's decoding, rows top to bottom
    int32_t width = 0;
    int32_t height = 0;
};

ImageMagickPattern LoadImageMagickPattern(const std::string& name)
{
    ImageMagickPattern pattern;
    pattern.bmp = ReadFileBytes(ProgramDir() + "testdata\\" + name + ".bmp");
    pattern.rgb = ReadFileBytes(ProgramDir() + "testdata\\" + name + ".rgb");
    EXPECT_GT(pattern.bmp.size(), 54u) << name;
    if (pattern.bmp.size() > 54) {
        memcpy(&pattern.width, &pattern.bmp[18], 4);
        memcpy(&pattern.height, &pattern.bmp[22], 4);
    }
    EXPECT_EQ(3u * pattern.width * pattern.height, pattern.rgb.size()) << name;
    return pattern;
}

// The host image as it must come back: ink wherever ImageMagick decodes the
// tiled pattern pixel with a blue of 0.
std::vector<uint8_t> Expected(const kit::MemoryImage& before, const ImageMagickPattern& pattern, const uint8_t fill[3])
{
    const kit::InkMap ink = kit::InkMapOf(pattern.width, pattern.height, [&](int32_t x, int32_t y) {
        return pattern.rgb[3 * (static_cast<size_t>(y) * pattern.width + x) + 2] == 0;
    });
    return kit::InkRuleResult(before.pixels, before.width, before.height, ink, fill);
}

int CursorDisplayCount()
{
    int count = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    return count;
}

struct FilterRun : ::testing::Test {
    std::string module_folder;
    std::string settings;
    LoadedPlugin plugin = {};
    HWND window = nullptr;

    void SetUp() override
    {
        module_folder = InstallPluginCopy("module");
        settings = MakeScratchDir("settings");
        plugin = LoadPluginFrom(module_folder + "ZQ_MESH.dll");
        window = CreateRecordingWindow();
        ASSERT_NE(nullptr, window);
    }
    void TearDown() override
    {
        DestroyWindow(window);
        if (plugin.module) FreeLibrary(plugin.module);
    }

    int Run(kit::MemoryImage& host) { return RunFilterOn(plugin, window, host, settings); }
};

}  // namespace

// Every depth, through the plug-in's own loading and conversion, against
// ImageMagick's decoding of the same file.
TEST_F(FilterRun, ImageMagickBitmapsAtEveryDepth)
{
    ASSERT_NE(nullptr, plugin.run);
    for (const char* name : {"im1", "im4", "im8", "im24"}) {
        ImageMagickPattern pattern = LoadImageMagickPattern(name);
        ASSERT_FALSE(pattern.rgb.empty());
        WriteFileBytes(module_folder + "zq_mesh\\" + name + ".bmp", pattern.bmp);
        WriteSettings(settings, 200, 100, 50, std::string(name) + ".bmp");
        kit::MemoryImage host;
        kit::FillImage(host, 2 * pattern.width + 3, 2 * pattern.height + 1);
        kit::MemoryImage before = host;
        int cursor_count = CursorDisplayCount();
        HCURSOR cursor = GetCursor();

        EXPECT_EQ(1, Run(host)) << name;
        const uint8_t fill[3] = {50, 100, 200};
        EXPECT_EQ(Expected(before, pattern, fill), host.pixels) << name;
        EXPECT_NE(before.pixels, host.pixels) << name << " has ink";
        EXPECT_EQ(cursor_count, CursorDisplayCount()) << name;
        EXPECT_EQ(cursor, GetCursor()) << name;
    }
}

TEST_F(FilterRun, ProgressReachesTheHostWindowBeforeTheRows)
{
    ASSERT_NE(nullptr, plugin.run);
    ImageMagickPattern pattern = LoadImageMagickPattern("im24");
    WriteFileBytes(module_folder + "zq_mesh\\p.bmp", pattern.bmp);
    WriteSettings(settings, 0, 0, 0, "p.bmp");
    kit::MemoryImage host;
    kit::FillImage(host, 9, 12);
    EXPECT_EQ(1, Run(host));
    EXPECT_EQ(12, host.reads);
    EXPECT_EQ(12, host.writes);
    const std::vector<RecordedMessage>& messages = RecordedMessages();
    ASSERT_EQ(4u, messages.size());
    const RecordedMessage expected[] = {{3, 0}, {3, 41}, {3, 83}, {0, 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i].wparam, messages[i].wparam) << i;
        EXPECT_EQ(expected[i].lparam, messages[i].lparam) << i;
    }
}

TEST_F(FilterRun, MissingPatternSendsNothing)
{
    ASSERT_NE(nullptr, plugin.run);
    WriteSettings(settings, 0, 0, 0, "absent.bmp");
    kit::MemoryImage host;
    kit::FillImage(host, 4, 4);
    kit::MemoryImage before = host;
    EXPECT_EQ(0, Run(host));
    EXPECT_EQ(0, host.reads + host.writes);
    EXPECT_TRUE(RecordedMessages().empty());
    EXPECT_EQ(before.pixels, host.pixels);
}

// The ink pass has forms for short periods held in registers, longer tiles and
// rows built one at a time, each in plain and processor-specific variants;
// whichever this processor takes, the image is the plain per-pixel rule's.
TEST_F(FilterRun, EveryPatternWidthGivesThePlainRule)
{
    ASSERT_NE(nullptr, plugin.run);
    // The last is too tall for its masks to be kept: they are built row by row.
    const struct {
        int32_t width, height;
    } patterns[] = {{1, 3}, {5, 3}, {8, 3}, {16, 3}, {32, 3}, {64, 3}, {100, 3}, {1000, 3}, {100, 1000}};
    const int32_t image_widths[] = {7, 96, 97, 257, 1030};
    for (auto [pattern_width, pattern_height] : patterns) {
        auto is_ink = [](int32_t x, int32_t y) { return (x * 7 + y * 3 + x / 5) % 3 == 0; };
        WriteFileBytes(module_folder + "zq_mesh\\p.bmp",
                       MakePatternBmp(pattern_width, pattern_height, 24, {},
                                      [&](int32_t x, int32_t y) { return is_ink(x, y) ? 0x40C000u : 0x40C001u; }));
        const kit::InkMap ink = kit::InkMapOf(pattern_width, pattern_height, is_ink);
        WriteSettings(settings, 33, 22, 11, "p.bmp");
        const uint8_t fill[3] = {11, 22, 33};
        for (int32_t width : image_widths) {
            kit::MemoryImage host;
            kit::FillImage(host, width, 5);
            const std::vector<uint8_t> expected = kit::InkRuleResult(host.pixels, width, 5, ink, fill);
            ASSERT_EQ(1, Run(host));
            EXPECT_TRUE(expected == host.pixels)
                << "pattern " << pattern_width << "x" << pattern_height << " over " << width;
        }
    }
}

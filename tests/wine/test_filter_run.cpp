// FilterProc driven as a host drives it: the DLL loaded from a folder of its
// own, a real window for the progress messages, patterns ImageMagick wrote.
#include "support/dialog_patterns.h"
#include "support/plugin.h"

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
std::vector<uint8_t> Expected(const HostImage& before, const ImageMagickPattern& pattern, const uint8_t fill[3])
{
    std::vector<uint8_t> out = before.pixels;
    for (int32_t y = 0; y < before.height; ++y)
        for (int32_t x = 0; x < before.width; ++x) {
            size_t p = 3 * (static_cast<size_t>(y % pattern.height) * pattern.width + x % pattern.width);
            if (pattern.rgb[p + 2] == 0) memcpy(&out[3 * (static_cast<size_t>(y) * before.width + x)], fill, 3);
        }
    return out;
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

    int Run(HostImage& host) { return RunFilterOn(plugin, window, host, settings); }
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
        HostImage host;
        FillImage(host, 2 * pattern.width + 3, 2 * pattern.height + 1);
        HostImage before = host;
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
    HostImage host;
    FillImage(host, 9, 12);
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
    HostImage host;
    FillImage(host, 4, 4);
    HostImage before = host;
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
        auto ink = [pattern_width](int32_t x, int32_t y) { return (x * 7 + y * 3 + x / 5) % 3 == 0; };
        WriteFileBytes(module_folder + "zq_mesh\\p.bmp",
                       MakePatternBmp(pattern_width, pattern_height, 24, {},
                                      [&](int32_t x, int32_t y) { return ink(x, y) ? 0x40C000u : 0x40C001u; }));
        WriteSettings(settings, 33, 22, 11, "p.bmp");
        for (int32_t width : image_widths) {
            HostImage host;
            FillImage(host, width, 5);
            std::vector<uint8_t> expected = host.pixels;
            for (int32_t y = 0; y < 5; ++y)
                for (int32_t x = 0; x < width; ++x)
                    if (ink(x % pattern_width, y % pattern_height)) {
                        uint8_t* pixel = &expected[3 * (static_cast<size_t>(y) * width + x)];
                        pixel[0] = 11;
                        pixel[1] = 22;
                        pixel[2] = 33;
                    }
            ASSERT_EQ(1, Run(host));
            EXPECT_TRUE(expected == host.pixels)
                << "pattern " << pattern_width << "x" << pattern_height << " over " << width;
        }
    }
}

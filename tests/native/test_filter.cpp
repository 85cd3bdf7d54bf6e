// The filter run through FilterProc, with an in-memory host.
#include "plugin/filter.h"
#include "plugin/module.h"
#include "plugin/settings.h"
#include "support/fixtures.h"
#include "tests/kit/ink_rule.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct FilterRun : ::testing::Test {
    std::string module;    // module folder; patterns in module + "zq_mesh/"
    std::string settings;  // settings folder

    void SetUp() override
    {
        module = UseScratchModuleDir("module");
        settings = MakeScratchDir("settings");
    }

    void AddPattern(const std::string& name, const kit::BmpPicture& picture)
    {
        WriteFileBytes(module + "zq_mesh/" + name, kit::BmpBytes(picture));
    }
};

// A 24-bit pattern from rows of '#' (ink: blue 0, red and green set, so only
// the blue byte can make it ink) and '.' (paper: blue 1).
kit::BmpPicture PatternFromText(const std::vector<std::string>& rows)
{
    kit::BmpPicture picture;
    picture.width = static_cast<int32_t>(rows[0].size());
    picture.height = static_cast<int32_t>(rows.size());
    picture.bits = 24;
    picture.pixels = kit::PixelsOf(picture.width, picture.height,
                                   [&](int32_t x, int32_t y) { return rows[y][x] == '#' ? 0xFFFF00u : 0x000001u; });
    return picture;
}

}  // namespace

TEST_F(FilterRun, TilesThePatternFromTheTopLeftInTheFillColour)
{
    std::vector<std::string> rows = {"#..", ".#."};
    AddPattern("p.bmp", PatternFromText(rows));
    WriteSettings(settings, 200, 100, 50, "p.bmp");
    kit::MemoryImage host;
    kit::FillImage(host, 7, 5);
    Bytes original = host.pixels;

    EXPECT_EQ(1, RunFilter(host, settings));
    const uint8_t fill[3] = {50, 100, 200};
    EXPECT_EQ(kit::InkRuleResult(original, 7, 5, kit::InkMapOfText(rows), fill), host.pixels);
    // Pixel (6, 4) takes pattern pixel (0, 0), the top-left one: ink.
    EXPECT_EQ(0, memcmp(&host.pixels[3 * (4 * 7 + 6)], fill, 3));
}

TEST_F(FilterRun, PatternWiderThanTheImageAndTallerThanIt)
{
    std::vector<std::string> rows(3, std::string(400, '.'));
    rows[0][9] = '#';
    rows[1][10] = '#';  // beyond the image: never counts
    rows[2][0] = '#';
    AddPattern("wide.bmp", PatternFromText(rows));
    WriteSettings(settings, 1, 2, 3, "wide.bmp");
    kit::MemoryImage host;
    kit::FillImage(host, 10, 2);
    Bytes original = host.pixels;
    EXPECT_EQ(1, RunFilter(host, settings));
    const uint8_t fill[3] = {3, 2, 1};
    EXPECT_EQ(kit::InkRuleResult(original, 10, 2, kit::InkMapOfText(rows), fill), host.pixels);
}

TEST_F(FilterRun, OnlyTheLowByteOfEachComponentIsWritten)
{
    AddPattern("ink.bmp", PatternFromText({"#"}));
    WriteSettings(settings, 300, 256 + 7, -1, "ink.bmp");
    kit::MemoryImage host;
    kit::FillImage(host, 3, 1);
    EXPECT_EQ(1, RunFilter(host, settings));
    EXPECT_EQ(Bytes({255, 7, 44, 255, 7, 44, 255, 7, 44}), host.pixels);
}

TEST_F(FilterRun, OnlyABlueByteOfZeroIsInk)
{
    // Pure yellow (blue 0) is ink, pure blue is not, whatever red and green are.
    kit::BmpPicture picture;
    picture.width = 4;
    picture.height = 1;
    picture.bits = 24;
    picture.pixels = {0xFFFF00, 0x0000FF, 0x000000, 0xFFFFFE};
    AddPattern("colours.bmp", picture);
    WriteSettings(settings, 9, 9, 9, "colours.bmp");
    kit::MemoryImage host;
    kit::FillImage(host, 4, 1);
    Bytes original = host.pixels;
    EXPECT_EQ(1, RunFilter(host, settings));
    Bytes expected = original;
    for (int x : {0, 2}) memset(&expected[3 * x], 9, 3);
    EXPECT_EQ(expected, host.pixels);
}

TEST_F(FilterRun, PalettePatternsAreConvertedFirst)
{
    // A 1-bit pattern: entry 0 yellow (ink), entry 1 white (paper).
    kit::BmpPicture picture;
    picture.width = 3;
    picture.height = 2;
    picture.bits = 1;
    picture.palette = {0xFFFF00, 0xFFFFFF};
    picture.pixels = kit::PixelsOf(3, 2, [](int32_t x, int32_t y) { return (x + y) % 2; });
    AddPattern("one.bmp", picture);
    WriteSettings(settings, 0, 0, 0, "one.bmp");
    kit::MemoryImage host;
    kit::FillImage(host, 5, 3);
    Bytes original = host.pixels;
    EXPECT_EQ(1, RunFilter(host, settings));
    const uint8_t black[3] = {0, 0, 0};
    EXPECT_EQ(kit::InkRuleResult(original, 5, 3, kit::InkMapOfText({"#.#", ".#."}), black), host.pixels);
}

TEST_F(FilterRun, NoInkLeavesTheImageButStillRunsEveryRow)
{
    AddPattern("paper.bmp", PatternFromText({"..", ".."}));
    WriteSettings(settings, 255, 0, 0, "paper.bmp");
    kit::MemoryImage host;
    kit::FillImage(host, 4, 3);
    Bytes original = host.pixels;
    EXPECT_EQ(1, RunFilter(host, settings));
    EXPECT_EQ(original, host.pixels);
    ASSERT_EQ(6u, host.calls.size());
}

// Per row: the read callback, then the write callback with the same buffer and
// the same arguments (row, 0, width - 1, buffer, -1).
TEST_F(FilterRun, CallbacksComeInPairsWithTheSameBuffer)
{
    AddPattern("p.bmp", PatternFromText({"#."}));
    WriteSettings(settings, 1, 1, 1, "p.bmp");
    kit::MemoryImage host;
    kit::FillImage(host, 6, 4);
    EXPECT_EQ(1, RunFilter(host, settings));
    ASSERT_EQ(8u, host.calls.size());
    for (int32_t i = 0; i < 4; ++i) {
        const kit::RowCall& read = host.calls[2 * i];
        const kit::RowCall& write = host.calls[2 * i + 1];
        EXPECT_EQ('r', read.kind);
        EXPECT_EQ('w', write.kind);
        for (const kit::RowCall* call : {&read, &write}) {
            EXPECT_EQ(i, call->row);
            EXPECT_EQ(0, call->x_first);
            EXPECT_EQ(5, call->x_last);
            EXPECT_EQ(-1, call->extra);
            EXPECT_EQ(host.calls[0].buffer, call->buffer);
        }
    }
}

TEST_F(FilterRun, ProgressBeforeEveryFifthRowThenTheEndMessage)
{
    AddPattern("p.bmp", PatternFromText({"#"}));
    WriteSettings(settings, 0, 0, 0, "p.bmp");
    kit::MemoryImage host;
    kit::FillImage(host, 2, 12);
    EXPECT_EQ(1, RunFilter(host, settings));
    ASSERT_EQ(4u, host.messages.size());
    const struct {
        uintptr_t wparam;
        intptr_t lparam;
        size_t calls_before;
    } expected[] = {{3, 0, 0}, {3, 41, 10}, {3, 83, 20}, {0, 0, 24}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(0x0400u, host.messages[i].message);
        EXPECT_EQ(expected[i].wparam, host.messages[i].wparam) << i;
        EXPECT_EQ(expected[i].lparam, host.messages[i].lparam) << i;
        EXPECT_EQ(expected[i].calls_before, host.messages[i].calls_before) << i;
    }
}

TEST_F(FilterRun, NoRowsStillSendsTheEndMessage)
{
    AddPattern("p.bmp", PatternFromText({"#"}));
    WriteSettings(settings, 0, 0, 0, "p.bmp");
    for (int32_t height : {0, -1, -100000}) {
        kit::MemoryImage host;
        host.width = 5;
        host.height = height;
        EXPECT_EQ(1, RunFilter(host, settings)) << height;
        EXPECT_TRUE(host.calls.empty()) << height;
        ASSERT_EQ(1u, host.messages.size()) << height;
        EXPECT_EQ(0u, host.messages[0].wparam);
        EXPECT_EQ(0, host.messages[0].lparam);
    }
}

TEST_F(FilterRun, WidthZeroRunsEveryRowWithAnEmptySpan)
{
    AddPattern("p.bmp", PatternFromText({"#"}));
    WriteSettings(settings, 0, 0, 0, "p.bmp");
    kit::MemoryImage host;
    host.width = 0;
    host.height = 3;
    EXPECT_EQ(1, RunFilter(host, settings));
    ASSERT_EQ(6u, host.calls.size());
    EXPECT_EQ(-1, host.calls[0].x_last);
}

// Every way out with 0 comes before any message or callback.
TEST_F(FilterRun, RunsThatCannotStartSendNothing)
{
    AddPattern("good.bmp", PatternFromText({"#"}));
    WriteFileBytes(module + "zq_mesh/broken.bmp", Bytes(30, 'B'));
    struct Case {
        const char* what;
        const char* pattern;
        int32_t width;
    } cases[] = {
        {"missing pattern", "absent.bmp", 4},
        {"broken pattern", "broken.bmp", 4},
        {"empty pattern name", "", 4},
        {"negative width", "good.bmp", -3},
        {"row wider than 2^31 - 1 bytes", "good.bmp", 715827883},
        {"pattern path longer than 255", nullptr, 4},
    };
    for (const Case& c : cases) {
        std::string name = c.pattern ? c.pattern : std::string(255 - module.size() - 8 + 1, 'n');
        WriteSettings(settings, 0, 0, 0, name);
        kit::MemoryImage host;
        kit::FillImage(host, 1, 2);
        host.width = c.width;
        Bytes original = host.pixels;
        EXPECT_EQ(0, RunFilter(host, settings)) << c.what;
        EXPECT_TRUE(host.calls.empty()) << c.what;
        EXPECT_TRUE(host.messages.empty()) << c.what;
        EXPECT_EQ(original, host.pixels) << c.what;
    }
}

// Folder, "zq_mesh\" and name join into at most 255 characters.
TEST_F(FilterRun, PatternPathsUpTo255CharactersWork)
{
    for (size_t length : {254u, 255u}) {
        std::string name = std::string(length - module.size() - 8 - 4, 'n') + ".bmp";
        ASSERT_EQ(length, module.size() + 8 + name.size());
        AddPattern(name, PatternFromText({"#"}));
        WriteSettings(settings, 4, 5, 6, name);
        kit::MemoryImage host;
        kit::FillImage(host, 1, 1);
        EXPECT_EQ(1, RunFilter(host, settings)) << length;
        EXPECT_EQ(Bytes({6, 5, 4}), host.pixels) << length;
    }
}

TEST_F(FilterRun, WithoutASettingsFileTheDefaultPatternInBlack)
{
    AddPattern("mesh1.bmp", PatternFromText({"#."}));
    kit::MemoryImage host;
    kit::FillImage(host, 2, 1);
    uint8_t paper = host.pixels[3];
    EXPECT_EQ(1, RunFilter(host, settings));
    EXPECT_EQ(Bytes({0, 0, 0, paper, host.pixels[4], host.pixels[5]}), host.pixels);
}

TEST_F(FilterRun, EachRunReadsTheSettingsAgain)
{
    AddPattern("p.bmp", PatternFromText({"#"}));
    WriteSettings(settings, 1, 1, 1, "p.bmp");
    kit::MemoryImage first;
    kit::FillImage(first, 1, 1);
    RunFilter(first, settings);
    WriteSettings(settings, 2, 2, 2, "p.bmp");
    kit::MemoryImage second;
    kit::FillImage(second, 1, 1);
    RunFilter(second, settings);
    EXPECT_EQ(Bytes({1, 1, 1}), first.pixels);
    EXPECT_EQ(Bytes({2, 2, 2}), second.pixels);
}

// The host's cells are read at every call, so a host may change what they hold.
namespace {
RowProc* swapped_cell = nullptr;
std::vector<int32_t> rows_seen_by_second;
int SecondRead(int32_t row, int32_t, int32_t, uint8_t*, int32_t)
{
    rows_seen_by_second.push_back(row);
    return 0;
}
int FirstRead(int32_t row, int32_t, int32_t, uint8_t*, int32_t)
{
    if (row == 1) *swapped_cell = SecondRead;
    return 0;
}
int IgnoreWrite(int32_t, int32_t, int32_t, uint8_t*, int32_t) { return 0; }
}  // namespace

TEST_F(FilterRun, CallbacksAreCalledThroughTheCellsEveryTime)
{
    AddPattern("p.bmp", PatternFromText({"#"}));
    WriteSettings(settings, 0, 0, 0, "p.bmp");
    RowProc read_cell = FirstRead;
    RowProc write_cell = IgnoreWrite;
    swapped_cell = &read_cell;
    rows_seen_by_second.clear();
    FilterImageInfo info = {3, 4};
    EXPECT_EQ(1, FilterProc(nullptr, &info, &write_cell, &read_cell, settings.c_str()));
    EXPECT_EQ(std::vector<int32_t>({2, 3}), rows_seen_by_second);
}

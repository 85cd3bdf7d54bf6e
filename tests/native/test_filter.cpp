// The filter run through FilterProc, with an in-memory host.
#include "plugin/filter.h"
#include "plugin/module.h"
#include "plugin/settings.h"
#include "support/fixtures.h"
#include "tests/kit/ink_rule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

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

using kit::PatternFromText;

// Pure yellow and black (blue 0) are ink; pure blue and white with a blue of
// 254 are not.
kit::BmpPicture FourColours()
{
    kit::BmpPicture picture;
    picture.width = 4;
    picture.height = 1;
    picture.bits = 24;
    picture.pixels = {0xFFFF00, 0x0000FF, 0x000000, 0xFFFFFE};
    return picture;
}

// A 1-bit pattern of alternating entries: 0 yellow (ink), 1 white (paper).
kit::BmpPicture OneBitChecks()
{
    kit::BmpPicture picture;
    picture.width = 3;
    picture.height = 2;
    picture.bits = 1;
    picture.palette = {0xFFFF00, 0xFFFFFF};
    picture.pixels = kit::PixelsOf(3, 2, [](int32_t x, int32_t y) { return (x + y) % 2; });
    return picture;
}

}  // namespace

// The pattern's ink, tiled from the image's top-left corner, takes the fill
// colour and the rest of the image stays; every row is read and written back.
// Each case gives the pattern, the settings' colour and the image's size, and
// what the run must leave: the ink as rows of '#' (tiled by the plain rule),
// the bytes it writes there (blue, green, red), and pixels checked by hand.
TEST_F(FilterRun, ThePatternsInkTakesTheFillColour)
{
    struct Spot {
        int32_t x, y;
        bool ink;
    };
    struct Case {
        const char* why;
        kit::BmpPicture pattern;
        int32_t red, green, blue;
        int32_t width, height;
        std::vector<std::string> ink;
        Bytes written;
        std::vector<Spot> spots;
    };
    std::vector<std::string> wide(3, std::string(400, '.'));
    wide[0][9] = '#';
    wide[1][10] = '#';  // beyond the image: never counts
    wide[2][0] = '#';   // below the image's two rows
    const Case cases[] = {
        {"1: tiled from the top-left; pixel (6, 4) takes pattern pixel (0, 0)", PatternFromText({"#..", ".#."}),
         200, 100, 50, 7, 5, {"#..", ".#."}, {50, 100, 200}, {{6, 4, true}, {5, 4, false}}},
        {"2: a pattern wider and taller than the image; row 1's ink past the edge does not wrap",
         PatternFromText(wide), 1, 2, 3, 10, 2, wide, {3, 2, 1}, {{9, 0, true}, {0, 1, false}}},
        {"3: only the low byte of each component is written", PatternFromText({"#"}), 300, 256 + 7, -1, 3, 1,
         {"#"}, {255, 7, 44}},
        {"4: only a blue byte of 0 is ink: yellow and black are, blue and almost white are not", FourColours(), 9,
         9, 9, 4, 1, {"#.#."}, {9, 9, 9}},
        {"5: a 1-bit pattern is converted first", OneBitChecks(), 0, 0, 0, 5, 3, {"#.#", ".#."}, {0, 0, 0}},
        {"6: a pattern without ink leaves the image", PatternFromText({"..", ".."}), 255, 0, 0, 4, 3, {"..", ".."},
         {0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        AddPattern("p.bmp", c.pattern);
        WriteSettings(settings, c.red, c.green, c.blue, "p.bmp");
        kit::MemoryImage host;
        kit::FillImage(host, c.width, c.height);
        const Bytes original = host.pixels;
        EXPECT_EQ(1, RunFilter(host, settings));
        EXPECT_EQ(kit::InkRuleResult(original, c.width, c.height, kit::InkMapOfText(c.ink), c.written.data()),
                  host.pixels);
        EXPECT_EQ(2 * static_cast<size_t>(c.height), host.calls.size());
        for (const Spot& spot : c.spots) {
            const size_t at = 3 * (static_cast<size_t>(spot.y) * c.width + spot.x);
            const uint8_t* expected = spot.ink ? c.written.data() : &original[at];
            EXPECT_EQ(0, memcmp(&host.pixels[at], expected, 3)) << "pixel (" << spot.x << ", " << spot.y << ")";
        }
    }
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

// A host may run the filter on several threads at once, each image with its
// own settings folder: every run paints its own settings' pattern in its own
// colour, though the runs load the module's one settings record in turn.
TEST_F(FilterRun, RunsOnSeveralThreadsAtOnceEachUseTheirOwnSettings)
{
    constexpr int kThreads = 8;
    constexpr int kRunsEach = 40;
    std::vector<std::string> folders;
    for (int t = 0; t < kThreads; ++t) {
        // Odd threads' patterns are all ink, even threads' have none, so a
        // run that took another's pattern or colour shows it.
        std::string name = "p" + std::to_string(t) + ".bmp";
        AddPattern(name, PatternFromText({t % 2 ? "#" : "."}));
        folders.push_back(MakeScratchDir("settings" + std::to_string(t)));
        WriteSettings(folders.back(), 10 + t, 20 + t, 30 + t, name);
    }
    std::vector<int> wrong_runs(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int run = 0; run < kRunsEach; ++run) {
                kit::MemoryImage host;
                kit::FillImage(host, 16, 4);
                Bytes expected = host.pixels;
                const uint8_t fill[3] = {static_cast<uint8_t>(30 + t), static_cast<uint8_t>(20 + t),
                                         static_cast<uint8_t>(10 + t)};
                if (t % 2)
                    for (size_t at = 0; at < expected.size(); at += 3) memcpy(&expected[at], fill, 3);
                const size_t slot = static_cast<size_t>(t);
                if (RunFilter(host, folders[slot]) != 1 || host.pixels != expected) ++wrong_runs[slot];
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(std::vector<int>(kThreads, 0), wrong_runs);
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

// FilterProc run in bands of rows (host/apply/filter_bands.h), as zqhost.exe
// runs it: the rows come out as one call over the whole image makes them,
// the host's callbacks see the image's own rows in order, and the run stops
// between bands when the host says so or the filter cannot start.
#include "host/apply/filter_bands.h"
#include "host/rows/progress_bar.h"
#include "support/fixtures.h"
#include "tests/kit/ink_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

kit::MemoryImage* banded_image = nullptr;

int ReadTestRow(int32_t row, int32_t x_first, int32_t x_last, uint8_t* buffer, int32_t extra)
{
    banded_image->calls.push_back({'r', row, x_first, x_last, extra, buffer});
    return kit::CopyRowToBuffer(*banded_image, row, buffer);
}

int WriteTestRow(int32_t row, int32_t x_first, int32_t x_last, uint8_t* buffer, int32_t extra)
{
    banded_image->calls.push_back({'w', row, x_first, x_last, extra, buffer});
    return kit::CopyBufferToRow(*banded_image, row, buffer);
}

void LogMessage(void*, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    banded_image->messages.push_back({message, wparam, lparam, banded_image->calls.size()});
}

// The bands begun, as first row and rows; the band that begins at stop_at is
// refused.
struct BandLog {
    std::vector<std::pair<int32_t, int32_t>> bands;
    int32_t stop_at = -1;
};

int LogBand(void* context, int32_t first_row, int32_t rows)
{
    auto* log = static_cast<BandLog*>(context);
    log->bands.push_back({first_row, rows});
    return first_row != log->stop_at;
}

struct FilterBandsRun : ::testing::Test {
    std::string module;
    std::string settings;
    ZqMeshProgress window = {LogMessage, nullptr};

    void SetUp() override
    {
        module = UseScratchModuleDir("module");
        settings = MakeScratchDir("settings");
    }

    // A pattern from rows of '#' (ink) and '.' (paper), as the settings' pattern.
    void UsePattern(const std::vector<std::string>& rows)
    {
        WriteFileBytes(module + "zq_mesh/p.bmp", kit::BmpBytes(kit::PatternFromText(rows)));
        WriteSettings(settings, 10, 20, 30, "p.bmp");
    }

    int RunBands(kit::MemoryImage& image, int32_t band_rows, BandLog& log)
    {
        banded_image = &image;
        FilterBands bands = {FilterProc, &window, settings.c_str(), image.width, image.height, band_rows,
                             ReadTestRow, WriteTestRow, LogBand, &log};
        int result = RunFilterInBands(bands);
        banded_image = nullptr;
        return result;
    }
};

}  // namespace

// Each case: the pattern's rows, the image's size, the band's rows, and the
// bands that must be run; every row is read and written once, in order, and
// the pixels are the plain rule's over the whole image.
TEST_F(FilterBandsRun, BandsGiveTheRowsOfOneCall)
{
    const std::vector<std::string> three_rows = {"#..", ".#.", "..#"};
    using Bands = std::vector<std::pair<int32_t, int32_t>>;
    const struct Case {
        const char* why;
        int32_t width, height, band_rows;
        Bands bands;
    } cases[] = {
        {"1: two pattern heights a band, the last band short", 7, 20, 6, {{0, 6}, {6, 6}, {12, 6}, {18, 2}}},
        {"2: one pattern height a band, the image a whole number of bands", 4, 9, 3, {{0, 3}, {3, 3}, {6, 3}}},
        {"3: no band size: one call", 5, 11, 0, {{0, 11}}},
        {"4: a band taller than the image: one call", 5, 11, 12, {{0, 11}}},
        {"5: one row", 8, 1, 3, {{0, 1}}},
    };
    const uint8_t fill[3] = {30, 20, 10};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        UsePattern(three_rows);
        kit::MemoryImage image;
        kit::FillImage(image, c.width, c.height);
        const Bytes expected =
            kit::InkRuleResult(image.pixels, c.width, c.height, kit::InkMapOfText(three_rows), fill);
        BandLog log;
        EXPECT_EQ(1, RunBands(image, c.band_rows, log));
        EXPECT_EQ(c.bands, log.bands);
        EXPECT_EQ(expected, image.pixels);
        EXPECT_EQ(kit::EveryRowInTurn(c.height), kit::CallOrderOf(image));
        // Each band reports its own progress and its end.
        size_t ends = 0;
        for (const kit::ProgressMessage& message : image.messages) ends += message.wparam == kProgressDone;
        EXPECT_EQ(c.bands.size(), ends);
    }
}

// An image without rows is still one call, which reports its end and asks
// for no row.
TEST_F(FilterBandsRun, AnImageWithoutRowsIsOneCall)
{
    UsePattern({"#"});
    kit::MemoryImage image;
    kit::FillImage(image, 4, 0);
    BandLog log;
    EXPECT_EQ(1, RunBands(image, 3, log));
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, 0}}), log.bands);
    EXPECT_TRUE(image.calls.empty());
    ASSERT_EQ(1u, image.messages.size());
    EXPECT_EQ(static_cast<uintptr_t>(kProgressDone), image.messages[0].wparam);
}

// The host refuses a band (a row before it failed): no row of it or after
// it is asked for, and the run is no refusal of the filter's.
TEST_F(FilterBandsRun, ARefusedBandEndsTheRun)
{
    UsePattern({"#.", ".#"});
    kit::MemoryImage image;
    kit::FillImage(image, 3, 10);
    BandLog log;
    log.stop_at = 4;
    EXPECT_EQ(1, RunBands(image, 4, log));
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, 4}, {4, 4}}), log.bands);
    EXPECT_EQ(kit::EveryRowInTurn(4), kit::CallOrderOf(image));
}

// FilterProc cannot start (no pattern): 0 at once, no later band, no row.
TEST_F(FilterBandsRun, AFilterThatCannotStartRunsNoLaterBand)
{
    WriteSettings(settings, 1, 2, 3, "absent.bmp");
    kit::MemoryImage image;
    kit::FillImage(image, 3, 10);
    BandLog log;
    EXPECT_EQ(0, RunBands(image, 2, log));
    EXPECT_EQ(1u, log.bands.size());
    EXPECT_TRUE(image.calls.empty());
}

TEST(FilterBands, BandRowsAreWholePatternHeightsWithinBothLimits)
{
    const int64_t mib256 = int64_t{256} << 20;
    const struct Case {
        const char* why;
        int32_t width, pattern_height;
        int64_t pixel_bytes;
        int32_t rows_most;
        int32_t rows;
    } cases[] = {
        {"1: a narrow image: the row limit", 1, 1, mib256, 65536, 65536},
        {"2: the row limit less what a pattern height leaves over", 1, 3, mib256, 65536, 65535},
        {"3: a wide image: the byte limit (256 MiB / 60000 = 4473 rows), in whole heights of 10", 20000, 10, mib256,
         65536, 4470},
        {"4: a pattern taller than the limits: one pattern height", 100000, 5000, mib256, 65536, 5000},
        {"5: rows wider than the byte limit: one pattern height", INT32_MAX, 2, mib256, 65536, 2},
        {"6: an unknown pattern height: no bands", 100, 0, mib256, 65536, 0},
        {"7: no pixels a row: no bands", 0, 3, mib256, 65536, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.rows, BandRowsFor(c.width, c.pattern_height, c.pixel_bytes, c.rows_most));
    }
}

// A band's percentages as the whole image's: one band is shown as it is;
// over bands the share never goes back, and a band's end is the next one's
// start.
TEST(FilterBands, ProgressOfBandsIsTheWholeImages)
{
    for (int percent : {0, 41, 99, 100}) EXPECT_EQ(percent, WholeImagePercent(percent, 0, 12, 12));
    const struct Case {
        int band_percent;
        int32_t first_row, rows, height;
        int whole;
    } cases[] = {
        {0, 65535, 65535, 140000, 46},     // 1: the second band's start
        {100, 0, 65535, 140000, 46},       // 2: the first band's end, the same share
        {99, 131070, 8930, 140000, 99},    // 3: the last band's last message
        {100, 131070, 8930, 140000, 100},  // 4: its end
        {50, 0, INT32_MAX, INT32_MAX, 50}, // 5: the largest image, in 64 bits
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.whole, WholeImagePercent(c.band_percent, c.first_row, c.rows, c.height))
            << c.band_percent << "% of rows " << c.first_row << " + " << c.rows << " of " << c.height;
    // Every message of a 140000-row image in bands of 65535 rows, as FilterProc sends them.
    int shown = 0;
    for (int32_t first = 0; first < 140000; first += 65535) {
        const int32_t rows = 140000 - first < 65535 ? 140000 - first : 65535;
        for (int32_t i = 0; i < rows; i += 5) {
            int whole = WholeImagePercent(static_cast<int>(int64_t{i} * 100 / rows), first, rows, 140000);
            ASSERT_GE(whole, shown) << "row " << first + i;
            ASSERT_LE(whole, 99) << "row " << first + i;
            shown = whole;
        }
    }
}

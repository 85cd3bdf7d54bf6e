// Huge and odd images. A 65536 × 65536 image (12 GiB of pixels) streams
// through the row callbacks: each row is made when it is read and checked when
// it is written, so no image is ever held, and the plug-in's own blocks stay
// within a few rows' worth. Widths whose 3 × width does not fit 32 bits are
// refused before anything is sent.
#include "platform/posix/posix_testing.h"
#include "plugin/filter.h"
#include "plugin/ink_rows.h"
#include "support/fixtures.h"
#include "tests/kit/ink_rule.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

constexpr int32_t kSide = 65536;
constexpr int32_t kPatternWidth = 7;
constexpr int32_t kPatternHeight = 5;
// Image rows are cut from one long source row at an offset of (row mod 3)
// pixels, so that neighbouring rows differ and a row handed back in the wrong
// place shows.
constexpr int32_t kShifts = 3;
const uint8_t kFill[3] = {0xF1, 0xF2, 0xF3};

bool PatternInk(int32_t x, int32_t y) { return (x * 3 + y * 5) % 4 == 0; }

struct StreamingHost {
    Bytes source;                 // (kSide + kShifts) pixels
    std::vector<Bytes> expected;  // per (shift, pattern row): the row as it must come back
    int32_t next_read = 0;
    int32_t next_write = 0;
    int32_t rows_wrong = 0;
    int32_t first_wrong = -1;
    int32_t messages = 0;
};
StreamingHost* streaming = nullptr;

size_t RowBytes() { return 3 * static_cast<size_t>(kSide); }

int MakeRow(int32_t row, int32_t, int32_t, uint8_t* pixels, int32_t)
{
    if (row != streaming->next_read++) streaming->rows_wrong++;
    memcpy(pixels, streaming->source.data() + 3 * static_cast<size_t>(row % kShifts), RowBytes());
    return 0;
}

int CheckRow(int32_t row, int32_t, int32_t x_last, uint8_t* pixels, int32_t)
{
    const Bytes& expected = streaming->expected[static_cast<size_t>(row % kShifts * kPatternHeight + row % kPatternHeight)];
    bool right = row == streaming->next_write && x_last == kSide - 1 &&
                 memcmp(pixels, expected.data(), RowBytes()) == 0;
    if (!right && streaming->first_wrong < 0) streaming->first_wrong = row;
    if (!right) streaming->rows_wrong++;
    streaming->next_write = row + 1;
    return 0;
}

void CountMessage(void*, uint32_t, uintptr_t, intptr_t) { streaming->messages++; }

}  // namespace

TEST(HugeImage, SixtyFiveThousandSquaredStreamsThroughWithFewRowsOfMemory)
{
    std::string module = UseScratchModuleDir("module");
    std::string settings = MakeScratchDir("settings");
    kit::BmpPicture picture;
    picture.width = kPatternWidth;
    picture.height = kPatternHeight;
    picture.bits = 24;
    picture.pixels = kit::PixelsOf(kPatternWidth, kPatternHeight,
                                   [](int32_t x, int32_t y) { return PatternInk(x, y) ? 0x808000u : 0x808001u; });
    WriteFileBytes(module + "zq_mesh/huge.bmp", kit::BmpBytes(picture));
    WriteSettings(settings, kFill[2], kFill[1], kFill[0], "huge.bmp");

    StreamingHost host;
    host.source.resize(3 * static_cast<size_t>(kSide + kShifts));
    for (size_t i = 0; i < host.source.size(); ++i) host.source[i] = static_cast<uint8_t>(i * 131 % 251 + 1);
    const kit::InkMap ink = kit::InkMapOf(kPatternWidth, kPatternHeight, PatternInk);
    for (int32_t shift = 0; shift < kShifts; ++shift)
        for (int32_t y = 0; y < kPatternHeight; ++y) {
            Bytes row(host.source.begin() + 3 * shift, host.source.begin() + 3 * shift + static_cast<std::ptrdiff_t>(RowBytes()));
            kit::PaintInkRow(row.data(), kSide, y, ink, kFill);
            host.expected.push_back(std::move(row));
        }
    streaming = &host;

    ZqMeshProgress window = {CountMessage, nullptr};
    FilterImageInfo info = {kSide, kSide};
    RowProc read_cell = MakeRow;
    RowProc write_cell = CheckRow;
    size_t held = PosixBlockBytesHeld();
    PosixResetBlockBytesPeak();
    int result = FilterProc(&window, &info, &write_cell, &read_cell, settings.c_str());
    size_t peak = PosixBlockBytesPeak() - held;
    streaming = nullptr;

    EXPECT_EQ(1, result);
    EXPECT_EQ(kSide, host.next_read);
    EXPECT_EQ(kSide, host.next_write);
    EXPECT_EQ(0, host.rows_wrong) << "first wrong row " << host.first_wrong;
    EXPECT_EQ(kSide / 5 + 1 + 1, host.messages);  // rows 0, 5, … 65535, then the end
    EXPECT_EQ(held, PosixBlockBytesHeld());
    // The row buffer, the pattern and the prepared ink: bounded by one row and
    // the ink cache, whatever the height.
    size_t bound = 2 * RowBytes() + kInkMaskCacheBytes;
    EXPECT_LE(peak, bound);
    RecordProperty("peak_block_bytes", std::to_string(peak));
    printf("plug-in's peak block bytes over %d x %d: %zu (bound %zu)\n", kSide, kSide, peak, bound);
}

// 3 × width must fit a signed 32-bit count of bytes: past that, and where it
// would wrap to a small number in 32-bit arithmetic, nothing is allocated,
// sent or called.
TEST(HugeImage, WidthsWhoseRowCannotBeCountedAreRefused)
{
    std::string module = UseScratchModuleDir("module");
    std::string settings = MakeScratchDir("settings");
    kit::BmpPicture picture;
    WriteFileBytes(module + "zq_mesh/p.bmp", kit::BmpBytes(picture));
    WriteSettings(settings, 0, 0, 0, "p.bmp");
    const int32_t widths[] = {
        715827883,   // 3 × width = 2^31 + 1
        1431655766,  // 3 × width = 2^32 + 2, which wraps to 2
        INT32_MAX,
        INT32_MIN,
        -1,
    };
    for (int32_t width : widths) {
        kit::MemoryImage host;
        host.width = width;
        host.height = 2;
        size_t held = PosixBlockBytesHeld();
        PosixResetBlockBytesPeak();
        EXPECT_EQ(0, RunFilter(host, settings)) << width;
        EXPECT_TRUE(host.calls.empty()) << width;
        EXPECT_TRUE(host.messages.empty()) << width;
        EXPECT_EQ(held, PosixBlockBytesHeld()) << width;
        EXPECT_LT(PosixBlockBytesPeak() - held, size_t(1) << 20) << width << ": no row buffer was taken";
    }
}

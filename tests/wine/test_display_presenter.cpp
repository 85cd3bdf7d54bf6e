// The row presenter on real DIB sections at the screen's depth: what the
// probes find, that presented rows arrive as the converter packed them, and
// the dither cells as the screen shows them.
#include "screen/pixel_format.h"
#include "screen/presenter.h"
#include "support/dialog_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A visible window on the screen, so that its device context really draws.
HWND CreateScreenWindow(int32_t width, int32_t height)
{
    static ATOM window_class = 0;
    if (!window_class) {
        WNDCLASSA description = {};
        description.lpfnWndProc = DefWindowProcA;
        description.hInstance = GetModuleHandleA(nullptr);
        description.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        description.lpszClassName = "zq_presenter_target";
        window_class = RegisterClassA(&description);
    }
    HWND window = CreateWindowExA(0, "zq_presenter_target", "target", WS_POPUP | WS_VISIBLE, 10, 10,
                                  width, height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    UpdateWindow(window);
    return window;
}

// A target as wide as the surface and a few rows high, in the screen's own
// pixel format, so that the block transfer copies the surface's bytes as they
// are; filled with a marker byte so that untouched pixels show.
struct RawTarget {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    uint8_t* bits = nullptr;
    int32_t width = 0;
    int32_t bytes_per_pixel = 0;
    int32_t stride = 0;

    RawTarget(HWND window, int32_t pixels_wide)
    {
        HDC window_dc = GetDC(window);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = pixels_wide;
        info.bmiHeader.biHeight = -8;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = static_cast<WORD>(GetDeviceCaps(window_dc, BITSPIXEL));
        info.bmiHeader.biCompression = BI_RGB;
        void* memory = nullptr;
        bitmap = CreateDIBSection(window_dc, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
        dc = CreateCompatibleDC(window_dc);
        previous = SelectObject(dc, bitmap);
        ReleaseDC(window, window_dc);
        bits = static_cast<uint8_t*>(memory);
        width = pixels_wide;
        bytes_per_pixel = info.bmiHeader.biBitCount / 8;
        stride = (width * info.bmiHeader.biBitCount + 31) / 32 * 4;
        memset(bits, 0xA5, static_cast<size_t>(stride) * 8);
    }
    ~RawTarget()
    {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    const uint8_t* Pixel(int32_t x, int32_t y) const { return bits + y * stride + x * bytes_per_pixel; }
    bool Untouched(int32_t x, int32_t y) const
    {
        for (int32_t b = 0; b < bytes_per_pixel; ++b)
            if (Pixel(x, y)[b] != 0xA5) return false;
        return true;
    }
};

// The ordered-dither cells of a channel kept in 5 bits, by its 3 dropped bits
// (value AND 7): byte y AND 7 of a cell has bit x AND 7 set where the pixel
// at target (x, y) is raised by 8. They are levels 0, 2, 4, 6, 8, 10, 12 and
// 15 of the presenter's 16-level 8 x 8 pattern, written out here so that a
// wrong table in the presenter shows on the screen.
constexpr uint8_t kRaisedCells[8][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // 0 of 64 cells raised
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // 8
    {0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00},  // 16
    {0xAA, 0x44, 0xAA, 0x11, 0xAA, 0x44, 0xAA, 0x11},  // 24
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},  // 32
    {0xAA, 0x77, 0xAA, 0xDD, 0xAA, 0x77, 0xAA, 0xDD},  // 40
    {0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF},  // 48
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // 64
};

// A row that exercises every dither level and both ends of each channel.
std::vector<uint8_t> MixedRow(int32_t count)
{
    std::vector<uint8_t> row(3 * static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        row[3 * i] = static_cast<uint8_t>(i * 37 + 4);
        row[3 * i + 1] = static_cast<uint8_t>(251 + i % 5 - (i % 3) * 120);
        row[3 * i + 2] = static_cast<uint8_t>(i * 11 + 7);
    }
    return row;
}

// What the converter of the presenter's depth writes for row at (x_first, y).
std::vector<uint8_t> Packed(const RowPresenter& presenter, int32_t y, int32_t x_first,
                            const std::vector<uint8_t>& row, int32_t bytes_per_pixel)
{
    const int32_t count = static_cast<int32_t>(row.size() / 3);
    std::vector<uint8_t> out(static_cast<size_t>(count) * bytes_per_pixel, 0xA5);
    if (presenter.depth == 15) PackRow15(out.data(), y, x_first, count, row.data());
    else if (presenter.depth == 16) PackRow16(out.data(), y, x_first, count, row.data());
    else
        PackRowChannels(out.data(), bytes_per_pixel, presenter.red_pos, presenter.green_pos,
                        presenter.blue_pos, count, row.data());
    return out;
}

class Presenter : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = CreateScreenWindow(320, 40);
        ASSERT_NE(nullptr, window);
        presenter = {};
        PresenterAcquire(presenter, window);
    }
    void TearDown() override
    {
        if (presenter.use_count) PresenterRelease(presenter);
        DestroyWindow(window);
    }
    HWND window = nullptr;
    RowPresenter presenter = {};
};

}  // namespace

TEST_F(Presenter, ProbesFindTheSurfaceFormatOfTheScreen)
{
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    ReleaseDC(nullptr, screen);
    printf("screen reports %d bits per pixel; presenter depth %d, red %d, green %d, blue %d\n",
           bits, presenter.depth, presenter.red_pos, presenter.green_pos, presenter.blue_pos);
    RecordProperty("depth", presenter.depth);

    ASSERT_EQ(1, presenter.use_count);
    ASSERT_NE(nullptr, presenter.bits);
    ASSERT_NE(nullptr, presenter.bitmap);
    ASSERT_NE(nullptr, presenter.mem_dc);
    DIBSECTION section = {};
    ASSERT_EQ(static_cast<int>(sizeof section), GetObjectA(presenter.bitmap, sizeof section, &section));
    EXPECT_EQ(kPresenterRowWidth, section.dsBm.bmWidth);
    EXPECT_EQ(kPresenterSurfaceRows, section.dsBm.bmHeight);
    EXPECT_EQ(bits, section.dsBm.bmBitsPixel);
    EXPECT_EQ(presenter.bits, section.dsBm.bmBits);
    EXPECT_EQ(presenter.bitmap, GetCurrentObject(presenter.mem_dc, OBJ_BITMAP));

    if (bits == 16) {
        // The green probe tells 5-5-5 from 5-6-5 by what the surface keeps.
        SetPixel(presenter.mem_dc, 0, 0, RGB(0, 255, 0));
        GdiFlush();
        const uint32_t word = presenter.bits[0] + 256u * presenter.bits[1];
        EXPECT_EQ((word & 0x07E0) == 0x07E0 ? 16 : 15, presenter.depth) << std::hex << word;
    } else if (bits == 24 || bits == 32) {
        EXPECT_EQ(bits, presenter.depth);
        // Each position is where a pure channel really lands.
        SetPixel(presenter.mem_dc, 0, 0, RGB(255, 0, 0));
        SetPixel(presenter.mem_dc, 1, 0, RGB(0, 255, 0));
        SetPixel(presenter.mem_dc, 2, 0, RGB(0, 0, 255));
        GdiFlush();
        const int p = bits / 8;
        EXPECT_EQ(255, presenter.bits[presenter.red_pos]);
        EXPECT_EQ(255, presenter.bits[p + presenter.green_pos]);
        EXPECT_EQ(255, presenter.bits[2 * p + presenter.blue_pos]);
        EXPECT_EQ(3, presenter.red_pos + presenter.green_pos + presenter.blue_pos);
    } else {
        ADD_FAILURE() << "the test bed runs at 16 or 24 bits; got " << bits;
    }
}

TEST_F(Presenter, AcquireTwiceKeepsTheSurfaceAndReleaseGivesItBack)
{
    const RowPresenter first = presenter;
    PresenterAcquire(presenter, window);
    EXPECT_EQ(1, presenter.use_count);
    EXPECT_EQ(first.bits, presenter.bits);
    EXPECT_EQ(first.bitmap, presenter.bitmap);
    EXPECT_EQ(first.mem_dc, presenter.mem_dc);
    EXPECT_EQ(first.depth, presenter.depth);

    EXPECT_EQ(1, PresenterRelease(presenter));
    EXPECT_EQ(0, presenter.use_count);
    EXPECT_EQ(nullptr, presenter.bits);
    EXPECT_EQ(nullptr, presenter.bitmap);
    EXPECT_EQ(nullptr, presenter.mem_dc);
    EXPECT_EQ(nullptr, presenter.old_bitmap);
    EXPECT_EQ(first.depth, presenter.depth);  // kept for the next acquire
    EXPECT_EQ(0u, GetObjectType(first.bitmap)) << "the surface bitmap is deleted";
    EXPECT_EQ(0u, GetObjectType(first.mem_dc)) << "the memory device context is deleted";

    // The next acquire measures the display again and builds a new surface.
    presenter.depth = 0;
    PresenterAcquire(presenter, window);
    EXPECT_EQ(1, presenter.use_count);
    EXPECT_NE(nullptr, presenter.bits);
    EXPECT_EQ(OBJ_BITMAP, GetObjectType(presenter.bitmap));
    EXPECT_EQ(first.depth, presenter.depth);
}

TEST_F(Presenter, PresentedRowsArriveAsPackedDitheringIncluded)
{
    RawTarget target(window, kPresenterRowWidth + 100);
    const std::vector<uint8_t> row = MixedRow(40);
    struct Case {
        int32_t y, x_first;
    } cases[] = {{0, 0}, {3, 8}, {5, 1}, {7, 13}};
    for (const Case& c : cases) {
        memset(target.bits, 0xA5, static_cast<size_t>(target.stride) * 8);
        PresentRow(presenter, target.dc, c.y, c.x_first, c.x_first + 39, row.data());
        GdiFlush();
        const std::vector<uint8_t> expected =
            Packed(presenter, c.y, c.x_first, row, target.bytes_per_pixel);
        for (int32_t i = 0; i < 40; ++i) {
            const int32_t width = presenter.depth == 32 ? 3 : target.bytes_per_pixel;
            EXPECT_EQ(0, memcmp(expected.data() + i * target.bytes_per_pixel,
                                target.Pixel(c.x_first + i, c.y), width))
                << "y " << c.y << ", x_first " << c.x_first << ", element " << i;
        }
        EXPECT_TRUE(target.Untouched(c.x_first + 40, c.y));
        if (c.x_first > 0) EXPECT_TRUE(target.Untouched(c.x_first - 1, c.y));
        EXPECT_TRUE(target.Untouched(c.x_first, (c.y + 1) % 8));
    }
}

TEST_F(Presenter, SpansAreClippedAtColumnZeroAndAtTheSurfaceWidth)
{
    RawTarget target(window, kPresenterRowWidth + 100);
    const std::vector<uint8_t> row = MixedRow(kPresenterRowWidth + 60);

    // 1: x_first -3 ... 4: elements 3 ... 7 land on columns 0 ... 4.
    PresentRow(presenter, target.dc, 2, -3, 4, row.data());
    GdiFlush();
    std::vector<uint8_t> tail(row.begin() + 9, row.begin() + 24);
    std::vector<uint8_t> expected = Packed(presenter, 2, 0, tail, target.bytes_per_pixel);
    const int32_t compared = presenter.depth == 32 ? 3 : target.bytes_per_pixel;
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(0, memcmp(expected.data() + i * target.bytes_per_pixel, target.Pixel(i, 2), compared))
            << "column " << i;
    EXPECT_TRUE(target.Untouched(5, 2));

    // 2: empty spans and spans wholly left of column 0 draw nothing.
    memset(target.bits, 0xA5, static_cast<size_t>(target.stride) * 8);
    PresentRow(presenter, target.dc, 1, 5, 4, row.data());
    PresentRow(presenter, target.dc, 1, -10, -1, row.data());
    PresentRow(presenter, target.dc, 1, INT32_MAX, INT32_MIN, row.data());
    GdiFlush();
    for (int32_t x = 0; x < target.width; ++x) ASSERT_TRUE(target.Untouched(x, 1)) << x;

    // 3: a span longer than the surface row is cut to its width.
    PresentRow(presenter, target.dc, 4, 0, kPresenterRowWidth + 59, row.data());
    GdiFlush();
    EXPECT_FALSE(target.Untouched(kPresenterRowWidth - 1, 4));
    EXPECT_TRUE(target.Untouched(kPresenterRowWidth, 4));
}

TEST_F(Presenter, FourthByteOfThirtyTwoBitPixelsIsNeverWritten)
{
    if (presenter.depth != 32) GTEST_SKIP() << "the surface has " << presenter.depth << " bits";
    for (int32_t i = 0; i < 8; ++i) presenter.bits[4 * i + 3] = static_cast<uint8_t>(0x40 + i);
    RawTarget target(window, 16);
    const std::vector<uint8_t> row = MixedRow(8);
    PresentRow(presenter, target.dc, 0, 0, 7, row.data());
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(0x40 + i, presenter.bits[4 * i + 3]) << i;
}

TEST_F(Presenter, RowsOnTheScreenShowTheDitherCells)
{
    // Eight pixels of each blue value 0 ... 7, so every count of dropped bits
    // spans the eight columns of a cell; red 200 and green 96 drop no bits.
    // Rows 13 ... 20 from column 3: the cells are anchored to the target's
    // coordinates, not to the row's first pixel.
    std::vector<uint8_t> row;
    for (int value = 0; value < 8; ++value)
        for (int i = 0; i < 8; ++i) row.insert(row.end(), {static_cast<uint8_t>(value), 96, 200});
    const int32_t x_first = 3, y_first = 13, count = 64;
    HDC dc = GetDC(window);
    for (int32_t y = y_first; y < y_first + 8; ++y)
        PresentRow(presenter, dc, y, x_first, x_first + count - 1, row.data());
    ReleaseDC(window, dc);
    const PixelCapture capture = CaptureClient(window);
    ASSERT_GE(capture.width, x_first + count + 1);

    // Raised by 8, a value of 0 ... 7 keeps 1 in its top 5 bits, else 0; at 24
    // and 32 bits the value itself arrives.
    const bool dithered = presenter.depth == 15 || presenter.depth == 16;
    for (int32_t y = y_first; y < y_first + 8; ++y) {
        std::string expected, shown;
        int others_wrong = 0;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t x = x_first + i;
            const int value = i / 8;
            const int raised = (kRaisedCells[value][y & 7] >> (x & 7)) & 1;
            expected += static_cast<char>('0' + (dithered ? raised : value));
            const COLORREF pixel = capture.At(x, y);
            shown += static_cast<char>('0' + (dithered ? GetBValue(pixel) >> 3 : GetBValue(pixel)));
            if (GetRValue(pixel) >> 3 != 200 >> 3 || GetGValue(pixel) >> 3 != 96 >> 3) ++others_wrong;
        }
        EXPECT_EQ(expected, shown) << "blue of target row " << y << " from column " << x_first;
        EXPECT_EQ(0, others_wrong) << "red and green of target row " << y;
        EXPECT_EQ(RGB(0, 0, 0), capture.At(x_first - 1, y)) << "the window's own black";
        EXPECT_EQ(RGB(0, 0, 0), capture.At(x_first + count, y));
    }
}

TEST(PresenterWithoutSurface, DrawsNothing)
{
    // A presenter whose surface could not be made keeps its memory device
    // context but has no pixel memory; every depth must then draw nothing.
    HDC screen = GetDC(nullptr);
    HDC target = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 1);
    HGDIOBJ previous = SelectObject(target, bitmap);
    RECT all = {0, 0, 8, 1};
    FillRect(target, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const uint8_t row[3 * 8] = {};
    for (int32_t depth : {15, 16, 24, 32, 8}) {
        RowPresenter presenter = {};
        presenter.use_count = 1;
        presenter.depth = depth;
        presenter.mem_dc = CreateCompatibleDC(screen);
        PresentRow(presenter, target, 0, 0, 7, row);
        for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(RGB(255, 255, 255), GetPixel(target, x, 0)) << depth;
        PresenterRelease(presenter);
        EXPECT_EQ(nullptr, presenter.mem_dc);
    }
    SelectObject(target, previous);
    DeleteObject(bitmap);
    DeleteDC(target);
    ReleaseDC(nullptr, screen);
}

TEST(PresenterOfUnknownDepth, DrawsNothingButKeepsItsSurface)
{
    HWND window = CreateScreenWindow(64, 8);
    RowPresenter presenter = {};
    PresenterAcquire(presenter, window);
    ASSERT_NE(nullptr, presenter.bits);
    presenter.depth = 8;  // a palette display
    RawTarget target(window, 16);
    const std::vector<uint8_t> row = MixedRow(8);
    PresentRow(presenter, target.dc, 0, 0, 7, row.data());
    GdiFlush();
    for (int32_t x = 0; x < 16; ++x) EXPECT_TRUE(target.Untouched(x, 0)) << x;
    PresenterRelease(presenter);
    DestroyWindow(window);
}

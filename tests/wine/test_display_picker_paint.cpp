// The picker's pictures and markers drawn into controls of known sizes and
// read back from the screen: an 81-pixel disc, an 81-pixel value bar, 97-pixel
// channel bars.
#include "colorsel/hsv.h"
#include "colorsel/picker_ui.h"
#include "resource_ids.h"
#include "screen/draw.h"
#include "screen/presenter.h"
#include "support/dialog_driver.h"
#include "support/picker_driver.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

// Where each control lies in the test window's client area, in pixels.
constexpr int32_t kDiscLeft = 20, kDiscTop = 10, kDiscWidth = 100, kDiscHeight = 81;
// The bar's 81 rows give 80 steps from value 255 to 0, and the tests' grey levels depend on this
// height.
constexpr int32_t kValueLeft = 130, kValueTop = 10, kValueWidth = 12, kValueHeight = 81;
// The 97 columns give 96 steps from level 0 to 255. The three bars stand 20 pixels apart, with
// tops at 10, 30 and 50, so white window shows between them.
constexpr int32_t kBarLeft = 160, kBarTop = 10, kBarWidth = 97, kBarHeight = 10, kBarStep = 20;

// Builds a bare window with the picker's control ids in place of the dialog, so that the painting
// functions find their controls through GetDlgItem at sizes the tests know.
class PickerPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The class is registered once per process, because registering the same name again for
        // the next test would fail.
        static ATOM window_class = 0;
        if (!window_class) {
            WNDCLASSA description = {};
            description.lpfnWndProc = DefWindowProcA;
            description.hInstance = GetModuleHandleA(nullptr);
            description.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            description.lpszClassName = "zq_picker_paint";
            window_class = RegisterClassA(&description);
        }
        // A popup without a border has a client area as large as the window, so control positions
        // are also client coordinates in the captures.
        window = CreateWindowExA(0, "zq_picker_paint", "paint", WS_POPUP | WS_VISIBLE, 50, 50, 300, 120,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, window);
        AddStatic(IDC_PICKER_DISC, SS_GRAYRECT, kDiscLeft, kDiscTop, kDiscWidth, kDiscHeight);
        AddStatic(IDC_PICKER_VALUE_BAR, SS_GRAYRECT, kValueLeft, kValueTop, kValueWidth, kValueHeight);
        for (int k = 0; k < 3; ++k)
            AddStatic(IDC_PICKER_RED_BAR + k, SS_BLACKRECT, kBarLeft, kBarTop + kBarStep * k, kBarWidth,
                      kBarHeight);
        // The fixture runs no message loop, so the pending paint is forced here, before a test
        // draws over the window.
        UpdateWindow(window);
        PresenterAcquire(picker_presenter, window);
    }
    void TearDown() override
    {
        // The presenter is global and was acquired for this window, so it is given back while the
        // window still exists. Destroying the window then takes the static controls with it.
        PresenterRelease(picker_presenter);
        DestroyWindow(window);
    }
    void AddStatic(int id, DWORD style, int x, int y, int width, int height)
    {
        // For a child window the menu argument carries the control id.
        CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | style, x, y, width, height, window,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
    }
    void PaintPictures()
    {
        // The loop relies on consecutive ids from the disc to the blue bar. Refreshing comes first
        // because a control's own fill would cover a picture drawn before it.
        for (int id = IDC_PICKER_DISC; id <= IDC_PICKER_BLUE_BAR; ++id) RefreshControl(GetDlgItem(window, id));
        PaintDisc(window);
        PaintValueBar(window);
        for (int k = 0; k < 3; ++k) PaintChannelBar(window, k);
    }

    HWND window = nullptr;
};

// Each channel c becomes 255 - c, so RGB(255, 7, 7) gives RGB(0, 248, 248). The mask clears the
// top byte, which is zero in an RGB value.
COLORREF Inverted(COLORREF colour) { return ~colour & 0xFFFFFF; }

}  // namespace

TEST_F(PickerPaint, DiscPixelsGiveHueAndSaturationAtFullValue)
{
    PaintPictures();
    // The radius is 40 around (40, 40), and saturation is the distance scaled to 255 and cut to a
    // whole number. At (60, 40) that is 20 * 255 / 40 = 127, which leaves 255 - 127 = 128 in red;
    // at (1, 40) it is 248, which leaves 7.
    const struct {
        int32_t x, y;
        COLORREF colour;
    } pixels[] = {
        {40, 40, RGB(255, 255, 255)},  // the centre: hue 180, saturation 0
        {1, 40, RGB(255, 7, 7)},       // hue 360, saturation 248
        {0, 40, RGB(180, 180, 180)},   // on the rim: outside
        {79, 40, RGB(7, 255, 255)},
        {40, 1, RGB(132, 255, 7)},
        {40, 79, RGB(131, 7, 255)},
        {60, 40, RGB(128, 255, 255)},
        {10, 10, RGB(180, 180, 180)},
        {90, 40, RGB(180, 180, 180)},  // the strip right of the disc
        {99, 80, RGB(180, 180, 180)},
    };
    for (const auto& p : pixels) {
        COLORREF got = ControlPixel(window, IDC_PICKER_DISC, p.x, p.y);
        EXPECT_TRUE(NearOnScreen(p.colour, got)) << p.x << "," << p.y << ": " << std::hex << got;
    }
}

TEST_F(PickerPaint, BarsRampFromEndToEnd)
{
    PaintPictures();
    // Row y holds 255 less the whole part of y * 255 / 80: row 1 takes off 3 and gives 252, row 40
    // takes off 127 and gives 128.
    const struct {
        int32_t y, grey;
    } greys[] = {{0, 255}, {1, 252}, {2, 249}, {40, 128}, {79, 4}, {80, 0}};
    for (const auto& g : greys)
        for (int32_t x : {0, kValueWidth - 1}) {
            COLORREF got = ControlPixel(window, IDC_PICKER_VALUE_BAR, x, g.y);
            EXPECT_TRUE(NearOnScreen(RGB(g.grey, g.grey, g.grey), got)) << "row " << g.y << ": " << std::hex << got;
        }
    // Column x holds the whole part of x * 255 / 96, so column 1 has 2 and column 48 has 127.
    const struct {
        int32_t x, level;
    } levels[] = {{0, 0}, {1, 2}, {48, 127}, {95, 252}, {96, 255}};
    for (int k = 0; k < 3; ++k)
        for (const auto& l : levels) {
            COLORREF want = RGB(k == 0 ? l.level : 0, k == 1 ? l.level : 0, k == 2 ? l.level : 0);
            // Reading the bottom row also shows that the ramp fills the bar's full height.
            COLORREF got = ControlPixel(window, IDC_PICKER_RED_BAR + k, l.x, kBarHeight - 1);
            EXPECT_TRUE(NearOnScreen(want, got)) << "channel " << k << " column " << l.x << ": " << std::hex << got;
        }
}

TEST_F(PickerPaint, MarkersInvertTheirPixelsAndASecondDrawingRemovesThem)
{
    PaintPictures();
    const PixelCapture before = CaptureClient(window);
    // The fields are red, green, blue, hue, saturation and value. Saturation 128 lies about 20
    // pixels from the centre and hue 45 points up and to the left, about 14 pixels each way, hence
    // (25, 25).
    picker_color = {128, 255, 0, 45, 128, 128};
    DrawMarkers(window);
    const PixelCapture marked = CaptureClient(window);

    // The cross at (25, 25) of the disc, the value line on row 41, the red
    // line on column 48, green on 96, blue on 0. The cross's centre is
    // covered by both of its lines and so comes back.
    std::set<std::pair<int32_t, int32_t>> expected;
    // Each line of the cross runs from -8 to 7, so it is 16 pixels long and reaches one pixel less
    // to the right and down.
    for (int32_t i = -8; i < 8; ++i)
        if (i != 0) {
            expected.insert({kDiscLeft + 25 + i, kDiscTop + 25});
            expected.insert({kDiscLeft + 25, kDiscTop + 25 + i});
        }
    for (int32_t x = 0; x < kValueWidth; ++x) expected.insert({kValueLeft + x, kValueTop + 41});
    const int32_t columns[] = {48, 96, 0};
    for (int k = 0; k < 3; ++k)
        for (int32_t y = 0; y < kBarHeight; ++y) expected.insert({kBarLeft + columns[k], kBarTop + kBarStep * k + y});

    int changed = 0;
    for (int32_t y = 0; y < before.height; ++y)
        for (int32_t x = 0; x < before.width; ++x) {
            const bool should = expected.count({x, y}) != 0;
            // Counted on exact difference, because inverting a middle grey moves it very little:
            // row 41 of the value bar goes from about 125 to 130, and a comparison with tolerance
            // might accept an unchanged pixel.
            if (before.At(x, y) != marked.At(x, y)) ++changed;
            if (should)
                EXPECT_TRUE(NearOnScreen(Inverted(before.At(x, y)), marked.At(x, y))) << x << "," << y;
            else
                EXPECT_EQ(before.At(x, y), marked.At(x, y)) << x << "," << y;
        }
    // 30 pixels of the cross, 12 of the value line and 3 * 10 of the channel lines make 72.
    EXPECT_EQ(static_cast<int>(expected.size()), changed);

    DrawMarkers(window);
    const PixelCapture after = CaptureClient(window);
    EXPECT_TRUE(before.pixels == after.pixels) << "the second drawing restores every pixel";
}

TEST_F(PickerPaint, DiscMarkerIsClippedToTheDisc)
{
    PaintPictures();
    const PixelCapture before = CaptureClient(window);
    // Full saturation at hue 360 puts the cross on the disc's left edge, on
    // the centre row; at hue 0 one row higher, since the sine of -pi is a tiny
    // negative number. Half of the horizontal line would fall beside the disc.
    const struct {
        // At hue 0 the row is just under 40 before the fraction is dropped, which leaves 39.
        int32_t hue, row;
    } cases[] = {{360, 40}, {0, 39}};
    for (const auto& c : cases) {
        picker_color = {255, 0, 0, c.hue, 255, 255};
        DrawDiscMarker(window);
        const PixelCapture marked = CaptureClient(window);
        const int32_t y = kDiscTop + c.row;
        for (int32_t x = kDiscLeft - 8; x < kDiscLeft; ++x)
            EXPECT_EQ(before.At(x, y), marked.At(x, y)) << "hue " << c.hue << ": outside the disc, column " << x;
        // Starts one column inside the edge, since column 0 is the cross's centre and is inverted
        // twice.
        for (int32_t x = kDiscLeft + 1; x < kDiscLeft + 8; ++x)
            EXPECT_TRUE(NearOnScreen(Inverted(before.At(x, y)), marked.At(x, y))) << "hue " << c.hue << " column " << x;
        // Drawing again with the same colour removes the cross, so the next case can still be
        // compared with the first capture.
        DrawDiscMarker(window);
    }
}

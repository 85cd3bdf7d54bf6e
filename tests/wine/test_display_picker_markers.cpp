// The markers of the real picker dialog as the screen shows them, after the
// dialog was repainted (a covered part uncovered, or all of it redrawn with
// its background erased) and after each way of changing the colour. The
// markers invert the pictures, so a paint that draws them twice leaves none,
// and a change that does not remove the old ones leaves two. Every pixel of
// the disc and the bars is compared with the picture, computed here from its
// geometry, and each marker pixel with the picture's inversion.
#include "colorsel/custom_colors.h"
#include "colorsel/hsv.h"
#include "resource_ids.h"
#include "support/dialog_driver.h"
#include "support/picker_driver.h"
#include "support/picker_new_thread.h"
#include "support/plugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// The suite's name for the shared picker fixture.
class PickerMarkers : public PickerTest {};

// How far a pixel on the screen may lie from the picture computed here, per
// channel: the painting rounds hue and saturation its own way, and at 16 bits
// per pixel dithering adds one step of 8 and the screen keeps 5 bits.
constexpr int kPictureTolerance = 24;

COLORREF Inverted(COLORREF colour) { return ~colour & 0xFFFFFF; }

bool Near(COLORREF got, COLORREF want)
{
    return abs(GetRValue(got) - GetRValue(want)) <= kPictureTolerance &&
           abs(GetGValue(got) - GetGValue(want)) <= kPictureTolerance &&
           abs(GetBValue(got) - GetBValue(want)) <= kPictureTolerance;
}

// A pixel whose inversion lies beyond the tolerance in some channel, so that
// the two can be told apart.
bool TellsInversionApart(COLORREF colour)
{
    return abs(2 * GetRValue(colour) - 255) > 2 * kPictureTolerance ||
           abs(2 * GetGValue(colour) - 255) > 2 * kPictureTolerance ||
           abs(2 * GetBValue(colour) - 255) > 2 * kPictureTolerance;
}

// The disc: centre (R, R) with R = height / 2; hue 0 left of the centre, 90
// above it, 180 right of it; saturation from 0 at the centre to the rim; full
// value. Outside the disc grey 180.
COLORREF DiscPicture(int32_t x, int32_t y, SIZE size)
{
    const int32_t radius = size.cy / 2, dx = x - radius, dy = y - radius;
    if (dx * dx + dy * dy >= radius * radius) return RGB(180, 180, 180);
    const double hue = atan2(dy, dx) * 57.29577951308232 + 180.0;  // degrees, 0..360
    const double chroma = 255.0 * sqrt(dx * dx + dy * dy) / radius;
    const double sector = fmod(hue / 60.0, 6.0);
    const double second = chroma * (1.0 - fabs(fmod(sector, 2.0) - 1.0));
    const double low = 255.0 - chroma;
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(sector)) {
    case 0: r = chroma, g = second; break;
    case 1: r = second, g = chroma; break;
    case 2: g = chroma, b = second; break;
    case 3: g = second, b = chroma; break;
    case 4: r = second, b = chroma; break;
    default: r = chroma, b = second; break;
    }
    return RGB(static_cast<int>(r + low), static_cast<int>(g + low), static_cast<int>(b + low));
}

// The value bar: white on the top row down to black on the bottom row.
COLORREF ValueBarPicture(int32_t y, SIZE size)
{
    const int grey = 255 - 255 * y / (size.cy - 1);
    return RGB(grey, grey, grey);
}

// A channel bar: its primary from 0 in the first column to 255 in the last.
COLORREF ChannelBarPicture(int channel, int32_t x, SIZE size)
{
    const int level = 255 * x / (size.cx - 1);
    return RGB(channel == 0 ? level : 0, channel == 1 ? level : 0, channel == 2 ? level : 0);
}

struct Picture {
    const char* name;
    int control_id;
    std::function<COLORREF(int32_t x, int32_t y, SIZE size)> picture;
    std::function<bool(int32_t x, int32_t y, SIZE size)> marked;
};

// The five pictures with the markers of colour: the disc's cross of two
// 16-pixel lines through the point of its hue and saturation (the centre,
// inverted twice, comes back), the value bar's row, each channel bar's column.
std::vector<Picture> MarkedPictures(const PickerColor& colour)
{
    auto disc_marked = [colour](int32_t x, int32_t y, SIZE size) {
        const int32_t radius = size.cy / 2;
        // Radians from degrees, and 1 / 255, in the order the cross is placed.
        const double angle = (colour.h - 180) * 0.017453292519943295;
        const int32_t mx = static_cast<int32_t>(radius + ((cos(angle) * colour.s) * radius) * 0.00392156862745098);
        const int32_t my = static_cast<int32_t>(radius + ((sin(angle) * colour.s) * radius) * 0.00392156862745098);
        const bool across = y == my && x >= mx - 8 && x < mx + 8;
        const bool down = x == mx && y >= my - 8 && y < my + 8;
        return across != down;
    };
    auto value_marked = [colour](int32_t, int32_t y, SIZE size) { return y == size.cy - size.cy * colour.v / 255; };
    std::vector<Picture> pictures = {
        {"disc", IDC_PICKER_DISC, DiscPicture, disc_marked},
        {"value bar", IDC_PICKER_VALUE_BAR, [](int32_t, int32_t y, SIZE size) { return ValueBarPicture(y, size); },
         value_marked},
    };
    const char* const bar_names[] = {"red bar", "green bar", "blue bar"};
    const int32_t components[] = {colour.r, colour.g, colour.b};
    for (int channel = 0; channel < 3; ++channel) {
        const int32_t value = components[channel];
        pictures.push_back(
            {bar_names[channel], IDC_PICKER_RED_BAR + channel,
             [channel](int32_t x, int32_t, SIZE size) { return ChannelBarPicture(channel, x, size); },
             [value](int32_t x, int32_t, SIZE size) { return x == (size.cx - 1) * value / 255; }});
    }
    return pictures;
}

// Every pixel of the five pictures shows the picture, and each marker pixel
// its inversion, once.
void ExpectEachMarkerOnce(HWND dialog, const std::string& after)
{
    const PickerColor colour = picker_color;  // read after a round trip to the dialog's thread
    for (const Picture& picture : MarkedPictures(colour)) {
        HWND control = GetDlgItem(dialog, picture.control_id);
        const PixelCapture shown = CaptureClient(control);
        const SIZE size = {shown.width, shown.height};
        int wrong = 0, marker_pixels_told_apart = 0;
        std::string first_wrong;
        for (int32_t y = 0; y < shown.height; ++y)
            for (int32_t x = 0; x < shown.width; ++x) {
                const COLORREF clean = picture.picture(x, y, size);
                const bool marked = picture.marked(x, y, size);
                if (marked && TellsInversionApart(clean)) ++marker_pixels_told_apart;
                if (Near(shown.At(x, y), marked ? Inverted(clean) : clean)) continue;
                if (++wrong <= 4) {
                    char line[96];
                    snprintf(line, sizeof line, "\n  (%d, %d) shows %06lx, the picture%s is %06lx",
                             static_cast<int>(x), static_cast<int>(y), static_cast<unsigned long>(shown.At(x, y)),
                             marked ? " inverted" : "", static_cast<unsigned long>(marked ? Inverted(clean) : clean));
                    first_wrong += line;
                }
            }
        EXPECT_EQ(0, wrong) << after << ", " << picture.name << " (h " << colour.h << ", s " << colour.s << ", v "
                            << colour.v << "):" << first_wrong;
        EXPECT_GT(marker_pixels_told_apart, 0) << after << ", " << picture.name << ": no marker pixel to judge";
    }
}

void WaitForRepaint(HWND dialog)
{
    EXPECT_TRUE(WaitUntil([&] { return !GetUpdateRect(dialog, nullptr, FALSE); })) << "the dialog repaints";
    // A round trip through the dialog's thread: the paint has finished.
    SendMessageA(dialog, WM_NULL, 0, 0);
}

// What the system does when a window that lay over the left half of the
// dialog (the disc, the value bar, the start of the channel bars) goes away:
// that part of the dialog and its controls is erased and painted again. Wine
// keeps a covered window's pixels and repaints nothing on its own, so the
// test asks for it.
void UncoverLeftHalf(HWND dialog)
{
    RECT client = {};
    GetClientRect(dialog, &client);
    const RECT left_half = {0, 0, client.right / 2, client.bottom};
    RedrawWindow(dialog, &left_half, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    WaitForRepaint(dialog);
}

void Redraw(HWND dialog)
{
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    WaitForRepaint(dialog);
}

void TypeHue(HWND dialog)
{
    ClearField(dialog, IDC_PICKER_HUE_FIELD);
    TypeIntoField(dialog, IDC_PICKER_HUE_FIELD, "250");
}

COLORREF PreviewPixel(HWND dialog)
{
    const SIZE size = ControlSize(dialog, IDC_PICKER_PREVIEW);
    return ControlPixel(dialog, IDC_PICKER_PREVIEW, size.cx / 2, size.cy / 2);
}

// A press at one point of a control, a move to another, the release. Each
// point changes the colour, so the preview shows when the loop has taken it.
void Drag(HWND dialog, int control_id, POINT from, POINT to)
{
    HWND control = GetDlgItem(dialog, control_id);
    COLORREF shown = PreviewPixel(dialog);
    MouseMoveTo(control, from.x, from.y);
    MouseLeftDown();
    EXPECT_TRUE(WaitUntil([&] { return PreviewPixel(dialog) != shown; })) << "the press starts the drag";
    shown = PreviewPixel(dialog);
    MouseMoveTo(control, to.x, to.y);
    EXPECT_TRUE(WaitUntil([&] { return PreviewPixel(dialog) != shown; })) << "the drag follows the move";
    MouseLeftUp();
    EXPECT_TRUE(WaitUntilResponsive(dialog)) << "the loop ends when the button is up";
}

void DragOnDisc(HWND dialog)
{
    const int32_t radius = ControlSize(dialog, IDC_PICKER_DISC).cy / 2;
    Drag(dialog, IDC_PICKER_DISC, {radius / 2, radius / 3}, {radius / 2, radius * 3 / 2});
}

void DragOnValueBar(HWND dialog)
{
    const SIZE bar = ControlSize(dialog, IDC_PICKER_VALUE_BAR);
    Drag(dialog, IDC_PICKER_VALUE_BAR, {bar.cx / 2, bar.cy / 3}, {bar.cx / 2, bar.cy / 5});
}

void DragOnGreenBar(HWND dialog)
{
    const SIZE bar = ControlSize(dialog, IDC_PICKER_GREEN_BAR);
    Drag(dialog, IDC_PICKER_GREEN_BAR, {bar.cx / 4, bar.cy / 2}, {bar.cx * 3 / 4, bar.cy / 2});
}

void ChooseFirstSwatch(HWND dialog)
{
    const SIZE swatch = ControlSize(dialog, IDC_PICKER_FIRST_SWATCH);
    MouseMoveTo(GetDlgItem(dialog, IDC_PICKER_FIRST_SWATCH), swatch.cx / 2, swatch.cy / 2);
    MouseLeftDown();
    // The frame inverts (30, 160, 220): the press is held.
    EXPECT_TRUE(WaitForPixel(dialog, IDC_PICKER_FIRST_SWATCH, 2, 2, RGB(225, 95, 35)));
    MouseLeftUp();
    EXPECT_TRUE(WaitUntilResponsive(dialog));
    EXPECT_EQ(30, picker_color.r) << "the swatch's colour was chosen";
}

}  // namespace

TEST_F(PickerMarkers, EachMarkerShowsOnceAfterARepaintAndAfterEachChange)
{
    // Swatch 0 holds (30, 160, 220).
    std::vector<uint8_t> file(kCustomColorsFileSize, 0);
    file[0] = 30, file[1] = 160, file[2] = 220;
    WriteFileBytes(ColorsFile(), file);

    const struct {
        const char* after;
        void (*act)(HWND dialog);
    } cases[] = {
        {"the first paint", [](HWND) {}},
        {"the left half uncovered", UncoverLeftHalf},
        {"redrawn with the background erased", Redraw},
        {"a hue typed", TypeHue},
        {"a drag on the disc", DragOnDisc},
        {"a drag on the value bar", DragOnValueBar},
        {"a drag on the green bar", DragOnGreenBar},
        {"a custom colour chosen", ChooseFirstSwatch},
    };
    for (const auto& c : cases)
        RunPickerOnNewThread(200, 100, 50, [&](HWND dialog) {
            c.act(dialog);
            ExpectEachMarkerOnce(dialog, c.after);
            SendCommand(dialog, IDCANCEL);
        });
}

// Mouse input on the colour picker, given as the user gives it (SendInput)
// while the picker's polling loops run. Each loop is followed through the
// preview swatch, which it repaints on every change: the test waits for the
// swatch to show a position's colour before it moves on, and reads the fields
// once the loop has ended and the dialog takes messages again.
#include "colorsel/custom_colors.h"
#include "colorsel/hsv.h"
#include "resource_ids.h"
#include "support/dialog_driver.h"
#include "support/picker_driver.h"
#include "support/plugin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The suite's name for the shared picker fixture.
class PickerMouse : public PickerTest {};

// The pointer onto a point of a control, exactly.
void PointAt(HWND dialog, int control_id, int32_t x, int32_t y)
{
    HWND control = GetDlgItem(dialog, control_id);
    MouseMoveTo(control, x, y);
    POINT now = {};
    GetCursorPos(&now);
    ScreenToClient(control, &now);
    ASSERT_EQ(x, now.x);
    ASSERT_EQ(y, now.y);
}

// The preview swatch shows the colour the loop has just applied.
void ExpectPreview(HWND dialog, COLORREF colour, const char* step)
{
    SIZE size = ControlSize(dialog, IDC_PICKER_PREVIEW);
    EXPECT_TRUE(WaitForPixel(dialog, IDC_PICKER_PREVIEW, size.cx / 2, size.cy / 2, colour))
        << step << ": preview shows " << std::hex
        << ControlPixel(dialog, IDC_PICKER_PREVIEW, size.cx / 2, size.cy / 2);
}

void ReleaseLeft(HWND dialog)
{
    MouseLeftUp();
    ASSERT_TRUE(WaitUntilResponsive(dialog)) << "the loop ends when the button is up";
}

}  // namespace

TEST_F(PickerMouse, DragOnTheDiscSetsHueAndSaturation)
{
    PickerOutcome outcome = RunPicker(0, 0, 0, [&](HWND dialog) {
        SIZE disc = ControlSize(dialog, IDC_PICKER_DISC);
        const int32_t c = disc.cy / 2;
        // Left of the centre on its row: hue 360; black becomes full value.
        PointAt(dialog, IDC_PICKER_DISC, 0, c);
        MouseLeftDown();
        ExpectPreview(dialog, RGB(255, 0, 0), "left of the centre");
        PointAt(dialog, IDC_PICKER_DISC, c, 0);
        ExpectPreview(dialog, RGB(128, 255, 0), "above the centre");
        PointAt(dialog, IDC_PICKER_DISC, c, c);
        ExpectPreview(dialog, RGB(255, 255, 255), "the centre");
        // Far outside the disc, beyond its control: full saturation, hue 180.
        PointAt(dialog, IDC_PICKER_DISC, disc.cx + 200, c);
        ExpectPreview(dialog, RGB(0, 255, 255), "right of the disc");
        ReleaseLeft(dialog);
        ExpectFields(dialog, {"  0", "100", "100", "180", "100", "100"});
        SendCommand(dialog, IDOK);
    });
    EXPECT_EQ(0, outcome.red);
    EXPECT_EQ(255, outcome.green);
    EXPECT_EQ(255, outcome.blue);
}

TEST_F(PickerMouse, DiscShowsHue360OnTheCentreRow)
{
    RunPicker(204, 0, 0, [&](HWND dialog) {
        const int32_t c = ControlSize(dialog, IDC_PICKER_DISC).cy / 2;
        PointAt(dialog, IDC_PICKER_DISC, c, 0);
        MouseLeftDown();
        // Value 204 stays: only black is raised to full value.
        ExpectPreview(dialog, RGB(102, 204, 0), "above the centre");
        PointAt(dialog, IDC_PICKER_DISC, 0, c);
        ExpectPreview(dialog, RGB(204, 0, 0), "left of the centre");
        ReleaseLeft(dialog);
        EXPECT_EQ(360, picker_color.h);
        ExpectFields(dialog, {" 80", "  0", "  0", "360", "100", " 80"});
        SendCommand(dialog, IDCANCEL);
    });
}

TEST_F(PickerMouse, DragOnTheValueBarSetsTheValue)
{
    PickerOutcome outcome = RunPicker(255, 128, 0, [&](HWND dialog) {
        SIZE bar = ControlSize(dialog, IDC_PICKER_VALUE_BAR);
        PointAt(dialog, IDC_PICKER_VALUE_BAR, bar.cx / 2, bar.cy - 1);
        MouseLeftDown();
        ExpectPreview(dialog, RGB(0, 0, 0), "bottom row");
        // Above the bar: 255, and the colour comes back from h 30, s 255.
        PointAt(dialog, IDC_PICKER_VALUE_BAR, bar.cx / 2, -20);
        ExpectPreview(dialog, RGB(255, 127, 0), "above the bar");
        ReleaseLeft(dialog);
        ExpectFields(dialog, {"100", " 49", "  0", " 30", "100", "100"});
        SendCommand(dialog, IDOK);
    });
    EXPECT_EQ(255, outcome.red);
    EXPECT_EQ(127, outcome.green);
    EXPECT_EQ(0, outcome.blue);
}

TEST_F(PickerMouse, DragOnAChannelBarSetsThatComponent)
{
    RunPicker(255, 128, 0, [&](HWND dialog) {
        SIZE bar = ControlSize(dialog, IDC_PICKER_GREEN_BAR);
        PointAt(dialog, IDC_PICKER_GREEN_BAR, 0, bar.cy / 2);
        MouseLeftDown();
        ExpectPreview(dialog, RGB(255, 0, 0), "first column");
        PointAt(dialog, IDC_PICKER_GREEN_BAR, bar.cx + 40, bar.cy / 2);
        ExpectPreview(dialog, RGB(255, 255, 0), "right of the bar");
        ReleaseLeft(dialog);
        ExpectFields(dialog, {"100", "100", "  0", " 60", "100", "100"});
        SendCommand(dialog, IDCANCEL);
    });
}

TEST_F(PickerMouse, RightPressStoresTheColourInASwatchAndOkSavesIt)
{
    const int swatch = IDC_PICKER_FIRST_SWATCH + 7;
    PickerOutcome outcome = RunPicker(255, 128, 0, [&](HWND dialog) {
        SIZE size = ControlSize(dialog, swatch);
        EXPECT_EQ(RGB(0, 0, 0), ControlPixel(dialog, swatch, 1, 1)) << "no file: black swatches";
        const COLORREF right_edge = ControlPixel(dialog, swatch, size.cx - 1, 1);
        const COLORREF bottom_edge = ControlPixel(dialog, swatch, 1, size.cy - 1);
        PointAt(dialog, swatch, size.cx / 2, size.cy / 2);
        MouseRightDown();
        // While the button is held the swatch shows an inverted frame.
        EXPECT_TRUE(WaitForPixel(dialog, swatch, 2, 2, RGB(255, 255, 255))) << "frame on black";
        // Released over another control: the pressed swatch still gets the colour.
        PointAt(dialog, IDC_PICKER_PREVIEW, 2, 2);
        MouseRightUp();
        ASSERT_TRUE(WaitForPixel(dialog, swatch, 2, 2, RGB(255, 128, 0))) << "frame gone, colour in";
        EXPECT_TRUE(SameOnScreen(RGB(255, 128, 0), ControlPixel(dialog, swatch, 1, 1)));
        // Its last column and row keep the control's own fill.
        EXPECT_EQ(right_edge, ControlPixel(dialog, swatch, size.cx - 1, 1));
        EXPECT_EQ(bottom_edge, ControlPixel(dialog, swatch, 1, size.cy - 1));
        EXPECT_TRUE(SameOnScreen(RGB(255, 128, 0), ControlPixel(dialog, swatch, size.cx - 2, size.cy - 2)));
        WaitUntilResponsive(dialog);
        ExpectFields(dialog, {"100", " 50", "  0", " 30", "100", "100"});  // the colour stays
        SendCommand(dialog, IDOK);
    });
    EXPECT_EQ(128, outcome.green);
    std::vector<uint8_t> saved = ReadFileBytes(ColorsFile());
    ASSERT_EQ(kCustomColorsFileSize, saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        const uint8_t slot7[] = {255, 128, 0, 0};
        EXPECT_EQ(i >= 28 && i < 32 ? slot7[i - 28] : 0, saved[i]) << "byte " << i;
    }
}

TEST_F(PickerMouse, LeftPressOnASwatchChoosesItsColour)
{
    // Slot 3 holds (51, 102, 153) with a top byte; slot 29 has no swatch.
    std::vector<uint8_t> file(kCustomColorsFileSize, 0);
    const uint8_t slot3[] = {51, 102, 153, 0xAB};
    std::copy(slot3, slot3 + 4, file.begin() + 12);
    file[116] = 0x5A;
    WriteFileBytes(ColorsFile(), file);

    const int swatch = IDC_PICKER_FIRST_SWATCH + 3;
    PickerOutcome outcome = RunPicker(255, 128, 0, [&](HWND dialog) {
        SIZE size = ControlSize(dialog, swatch);
        EXPECT_TRUE(SameOnScreen(RGB(51, 102, 153), ControlPixel(dialog, swatch, 1, 1)));
        PointAt(dialog, swatch, size.cx / 2, size.cy / 2);
        MouseLeftDown();
        EXPECT_TRUE(WaitForPixel(dialog, swatch, 2, 2, RGB(204, 153, 102))) << "inverted frame";
        // Moving off the swatch and releasing on the disc still chooses it.
        PointAt(dialog, IDC_PICKER_DISC, 10, 10);
        ReleaseLeft(dialog);
        ExpectPreview(dialog, RGB(51, 102, 153), "the chosen colour");
        EXPECT_TRUE(SameOnScreen(RGB(51, 102, 153), ControlPixel(dialog, swatch, 2, 2))) << "frame gone";
        ExpectFields(dialog, {" 20", " 40", " 60", "209", " 66", " 60"});
        SendCommand(dialog, IDOK);
    });
    EXPECT_EQ(51, outcome.red);
    EXPECT_EQ(102, outcome.green);
    EXPECT_EQ(153, outcome.blue);
    EXPECT_EQ(file, ReadFileBytes(ColorsFile())) << "top byte and slots without swatch written back";
}

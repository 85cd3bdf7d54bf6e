// The mouse cursor while the picker's polling loops run: hidden for a drag on
// the disc or a bar, shown again when the button is up, and left visible
// while a swatch is held. The cursor state is read from the driving thread
// while the loop runs; the preview swatch and the pressed frame show that it
// does. Each run has a thread of its own, whose display count starts at 0.
#include "resource_ids.h"
#include "support/dialog_driver.h"
#include "support/picker_driver.h"
#include "support/picker_new_thread.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The suite's name for the shared picker fixture.
class PickerCursor : public PickerTest {};

// Whether the system shows the cursor now: the display count of the
// foreground window's thread is not negative.
bool CursorShowing()
{
    CURSORINFO info = {};
    info.cbSize = sizeof info;
    if (!GetCursorInfo(&info)) {
        ADD_FAILURE() << "GetCursorInfo failed: " << GetLastError();
        return false;
    }
    return (info.flags & CURSOR_SHOWING) != 0;
}

// The display count of the calling thread.
int DisplayCount()
{
    const int count = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    return count;
}

void ReleaseAndWait(HWND dialog, void (*release)())
{
    release();
    ASSERT_TRUE(WaitUntilResponsive(dialog)) << "the loop ends when the button is up";
}

}  // namespace

TEST_F(PickerCursor, HiddenDuringADragAndShownAfterIt)
{
    // Each press starts on (255, 128, 0) and changes the colour at once, so the
    // preview shows when the loop has made its first update.
    const struct {
        const char* where;
        int control_id;
        std::function<POINT(SIZE)> point;
        COLORREF preview;
    } drags[] = {
        {"disc centre", IDC_PICKER_DISC, [](SIZE s) { return POINT{s.cy / 2, s.cy / 2}; }, RGB(255, 255, 255)},
        {"value bar, bottom row", IDC_PICKER_VALUE_BAR, [](SIZE s) { return POINT{s.cx / 2, s.cy - 1}; },
         RGB(0, 0, 0)},
        {"red bar, first column", IDC_PICKER_RED_BAR, [](SIZE s) { return POINT{0, s.cy / 2}; }, RGB(0, 128, 0)},
        {"green bar, first column", IDC_PICKER_GREEN_BAR, [](SIZE s) { return POINT{0, s.cy / 2}; },
         RGB(255, 0, 0)},
        {"blue bar, last column", IDC_PICKER_BLUE_BAR, [](SIZE s) { return POINT{s.cx - 1, s.cy / 2}; },
         RGB(255, 128, 255)},
    };
    for (const auto& drag : drags) {
        RunPickerOnNewThread(
            255, 128, 0,
            [&](HWND dialog) {
                ASSERT_TRUE(CursorShowing()) << drag.where << ": before the press";
                const POINT at = drag.point(ControlSize(dialog, drag.control_id));
                MouseMoveTo(GetDlgItem(dialog, drag.control_id), at.x, at.y);
                MouseLeftDown();
                const SIZE preview = ControlSize(dialog, IDC_PICKER_PREVIEW);
                ASSERT_TRUE(
                    WaitForPixel(dialog, IDC_PICKER_PREVIEW, preview.cx / 2, preview.cy / 2, drag.preview))
                    << drag.where << ": the drag updates the preview";
                EXPECT_FALSE(CursorShowing()) << drag.where << ": during the drag";
                ReleaseAndWait(dialog, MouseLeftUp);
                EXPECT_TRUE(CursorShowing()) << drag.where << ": after the drag";
                SendCommand(dialog, IDCANCEL);
            },
            [&] { EXPECT_EQ(0, DisplayCount()) << drag.where << ": one show for each hide"; });
    }
}

TEST_F(PickerCursor, VisibleWhileASwatchIsHeld)
{
    const struct {
        const char* button;
        void (*press)();
        void (*release)();
    } buttons[] = {
        {"left", MouseLeftDown, MouseLeftUp},
        {"right", MouseRightDown, MouseRightUp},
    };
    for (const auto& button : buttons) {
        RunPickerOnNewThread(
            255, 128, 0,
            [&](HWND dialog) {
                const int swatch = IDC_PICKER_FIRST_SWATCH + 12;
                const SIZE size = ControlSize(dialog, swatch);
                MouseMoveTo(GetDlgItem(dialog, swatch), size.cx / 2, size.cy / 2);
                button.press();
                // The inverted frame on the black swatch: the hold has begun.
                ASSERT_TRUE(WaitForPixel(dialog, swatch, 2, 2, RGB(255, 255, 255)))
                    << button.button << ": frame while held";
                EXPECT_TRUE(CursorShowing()) << button.button << ": while the swatch is held";
                ReleaseAndWait(dialog, button.release);
                EXPECT_TRUE(CursorShowing()) << button.button << ": after the release";
                SendCommand(dialog, IDCANCEL);
            },
            [&] { EXPECT_EQ(0, DisplayCount()) << button.button; });
    }
}

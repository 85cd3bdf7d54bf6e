// The colour picker dialog driven from a second thread: its fields, spin
// arrows, the end of the dialog and what it hands back and saves.
#include "colorsel/custom_colors.h"
#include "colorsel/hsv.h"
#include "colorsel/picker.h"
#include "resource_ids.h"
#include "screen/presenter.h"
#include "support/dialog_driver.h"
#include "support/picker_driver.h"
#include "support/plugin.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The suite's name for the shared picker fixture.
class PickerDialog : public PickerTest {};

// Compares the raw components, while ExpectFields compares what the dialog prints. Red, green,
// blue, saturation and value are held as 0 to 255 but shown as 0 to 100, and only the hue has the
// same unit in both, so a change in rounding can pass one check and fail the other.
void ExpectColor(int32_t r, int32_t g, int32_t b, int32_t h, int32_t s, int32_t v)
{
    // picker_color is read after a SendMessage to the dialog's thread returned.
    EXPECT_EQ(r, picker_color.r);
    EXPECT_EQ(g, picker_color.g);
    EXPECT_EQ(b, picker_color.b);
    EXPECT_EQ(h, picker_color.h);
    EXPECT_EQ(s, picker_color.s);
    EXPECT_EQ(v, picker_color.v);
}

}  // namespace

TEST_F(PickerDialog, OpensWithTheColourInAllSixFields)
{
    PickerOutcome outcome = RunPicker(255, 128, 0, [&](HWND dialog) {
        // In the order R, G, B, H, S, V. A percentage is cut, not rounded up, and padded to three
        // characters: 128 * 100 / 255 = 50.2 shows as " 50".
        ExpectFields(dialog, {"100", " 50", "  0", " 30", "100", "100"});
        ExpectColor(255, 128, 0, 30, 255, 255);
        SendCommand(dialog, IDCANCEL);
    });
    // Cancel returns 1 as well, so the return value does not tell it from OK.
    EXPECT_EQ(1, outcome.returned);
}

TEST_F(PickerDialog, TypingIntoOneHalfRewritesTheOtherAndKeepsTheTypedText)
{
    RunPicker(255, 128, 0, [&](HWND dialog) {
        // S: cleared, then 5 and 0 typed. Each step sets s and the RGB fields.
        ClearField(dialog, IDC_PICKER_SATURATION_FIELD);
        EXPECT_EQ("", FieldText(dialog, IDC_PICKER_SATURATION_FIELD)) << "a cleared field stays empty";
        // An empty field counts as 0. Without saturation the colour turns white, yet the hue stays
        // 30 although white has none of its own; the next digits typed into S rely on it.
        ExpectColor(255, 255, 255, 30, 0, 255);
        ExpectFields(dialog, {"100", "100", "100", " 30", "", "100"});
        TypeIntoField(dialog, IDC_PICKER_SATURATION_FIELD, "5");
        // 5 * 255 / 100 = 12.75, cut to 12.
        EXPECT_EQ(12, picker_color.s);
        TypeIntoField(dialog, IDC_PICKER_SATURATION_FIELD, "0");
        // The field now reads 50, and 50 * 255 / 100 = 127.5 is cut to 127. Blue, the lowest
        // channel, becomes 255 - 127 = 128; at hue 30 green lies halfway between it and red, at
        // 192.
        ExpectColor(255, 192, 128, 30, 127, 255);
        ExpectFields(dialog, {"100", " 75", " 50", " 30", "50", "100"});

        // H set to 0 through its field, then V typed as 50.
        ClearField(dialog, IDC_PICKER_HUE_FIELD);
        TypeIntoField(dialog, IDC_PICKER_SATURATION_FIELD, "0");  // S now 500: clamped to 100
        EXPECT_EQ(255, picker_color.s);
        ClearField(dialog, IDC_PICKER_VALUE_FIELD);
        TypeIntoField(dialog, IDC_PICKER_VALUE_FIELD, "50");
        // Hue 0 at full saturation leaves red alone, at the value's 127.
        ExpectColor(127, 0, 0, 0, 255, 127);
        // 127 * 100 / 255 = 49.8, cut to 49. V holds the same 127 but still reads 50, because the
        // field being typed into is not rewritten.
        EXPECT_EQ(" 49", FieldText(dialog, IDC_PICKER_RED_FIELD));
        EXPECT_EQ("50", FieldText(dialog, IDC_PICKER_VALUE_FIELD));
        EXPECT_EQ("500", FieldText(dialog, IDC_PICKER_SATURATION_FIELD)) << "the typed text stays";

        // Text that is no number, or a number too long for 32 bits.
        ClearField(dialog, IDC_PICKER_HUE_FIELD);
        // The digits behind the x must not be picked up: the whole text counts as 0, not 12.
        TypeIntoField(dialog, IDC_PICKER_HUE_FIELD, "x12");
        EXPECT_EQ(0, picker_color.h);
        ClearField(dialog, IDC_PICKER_HUE_FIELD);
        // Must end at the top hue, 359, and not at whatever is left after a 32-bit overflow.
        TypeIntoField(dialog, IDC_PICKER_HUE_FIELD, "123456789012345678901234567890");
        EXPECT_EQ(359, picker_color.h);
        SendCommand(dialog, IDCANCEL);
    });
}

TEST_F(PickerDialog, SpinArrowsStepTheFieldAndStopAtTheEnds)
{
    RunPicker(255, 128, 0, [&](HWND dialog) {
        ClearField(dialog, IDC_PICKER_SATURATION_FIELD);
        TypeIntoField(dialog, IDC_PICKER_SATURATION_FIELD, "50");
        SendSpin(dialog, IDC_PICKER_SATURATION_SPIN, SB_LINEUP);
        EXPECT_EQ("51", FieldText(dialog, IDC_PICKER_SATURATION_FIELD));
        // 51 * 255 / 100 = 130.05, cut to 130.
        EXPECT_EQ(130, picker_color.s);
        // Green at hue 30 is 255 - 130 / 2 = 190, and 190 * 100 / 255 = 74.5 is cut to 74.
        EXPECT_EQ(" 74", FieldText(dialog, IDC_PICKER_GREEN_FIELD)) << "the step reaches the colour";

        // Ending the scroll rewrites the field without its leading blank.
        EXPECT_EQ(" 30", FieldText(dialog, IDC_PICKER_HUE_FIELD));
        SendSpin(dialog, IDC_PICKER_HUE_SPIN, SB_ENDSCROLL);
        EXPECT_EQ("30", FieldText(dialog, IDC_PICKER_HUE_FIELD));

        // Each row types its own start, so none depends on the row before. The first two start at
        // an end and must stay there; the last two must still be able to reach it.
        const struct {
            const char* start;
            int code;
            const char* after;
            int32_t hue;
        } hue_steps[] = {
            {"359", SB_LINEUP, "359", 359},  // no wrap at the top
            {"0", SB_LINEDOWN, "0", 0},      // nor at the bottom
            {"358", SB_LINEUP, "359", 359},
            {"1", SB_LINEDOWN, "0", 0},
        };
        for (const auto& step : hue_steps) {
            ClearField(dialog, IDC_PICKER_HUE_FIELD);
            TypeIntoField(dialog, IDC_PICKER_HUE_FIELD, step.start);
            SendSpin(dialog, IDC_PICKER_HUE_SPIN, step.code);
            EXPECT_EQ(step.after, FieldText(dialog, IDC_PICKER_HUE_FIELD)) << step.start;
            EXPECT_EQ(step.hue, picker_color.h) << step.start;
        }
        ClearField(dialog, IDC_PICKER_VALUE_FIELD);
        TypeIntoField(dialog, IDC_PICKER_VALUE_FIELD, "100");
        // The percentage fields end at 100 where the hue ends at 359; neither the text nor the
        // component may pass its end.
        SendSpin(dialog, IDC_PICKER_VALUE_SPIN, SB_LINEUP);
        EXPECT_EQ("100", FieldText(dialog, IDC_PICKER_VALUE_FIELD));
        EXPECT_EQ(255, picker_color.v);
        SendCommand(dialog, IDCANCEL);
    });
}

TEST_F(PickerDialog, ClickingTheUpperSpinArrowStepsOnce)
{
    RunPicker(255, 128, 0, [&](HWND dialog) {
        HWND spin = GetDlgItem(dialog, IDC_PICKER_GREEN_SPIN);
        SIZE size = ControlSize(dialog, IDC_PICKER_GREEN_SPIN);
        // One pixel below the top edge, well inside the upper arrow, the one that raises the
        // value.
        MouseMoveTo(spin, size.cx / 2, 1);
        MouseLeftDown();
        MouseLeftUp();
        // Polled, because the click is handled on the dialog's thread. 128 shows as 50, so one
        // step gives 51.
        ASSERT_TRUE(WaitUntil([&] { return FieldText(dialog, IDC_PICKER_GREEN_FIELD) == "51"; }))
            << FieldText(dialog, IDC_PICKER_GREEN_FIELD);
        EXPECT_EQ(130, picker_color.g);
        SendCommand(dialog, IDCANCEL);
    });
}

TEST_F(PickerDialog, FocusIntoAFieldRoundsItsComponentToWhatItShows)
{
    // 200 shows as 78, and 78 * 255 / 100 = 198.9 is cut to 198: focus alone changes the
    // component, with nothing typed.
    PickerOutcome outcome = RunPicker(200, 100, 50, [&](HWND dialog) {
        FocusControl(dialog, IDC_PICKER_RED_FIELD);
        EXPECT_EQ(198, picker_color.r);
        // Red keeps its 78, although 198 would print as 77. The value field, derived from the same
        // 198, is rewritten and does show 77.
        ExpectFields(dialog, {" 78", " 39", " 19", " 20", " 74", " 77"});
        SendCommand(dialog, IDOK);
    });
    // Only red had the focus. Rounded the same way, green would come back as 99 (from 39) and blue
    // as 48 (from 19).
    EXPECT_EQ(198, outcome.red);
    EXPECT_EQ(100, outcome.green);
    EXPECT_EQ(50, outcome.blue);
}

TEST_F(PickerDialog, OkHandsTheColourBackAndSavesTheCustomColours)
{
    PickerOutcome outcome = RunPicker(255, 128, 0, [&](HWND dialog) {
        ClearField(dialog, IDC_PICKER_BLUE_FIELD);
        TypeIntoField(dialog, IDC_PICKER_BLUE_FIELD, "100");
        SendCommand(dialog, IDOK);
    });
    EXPECT_EQ(1, outcome.returned);
    EXPECT_EQ(255, outcome.red);
    // Typing into blue leaves green exact; a round trip through its shown 50 would make it 127.
    EXPECT_EQ(128, outcome.green);
    EXPECT_EQ(255, outcome.blue);
    // OK writes the file even though no custom colour was changed here.
    EXPECT_EQ(kCustomColorsFileSize, ReadFileBytes(ColorsFile()).size());
}

TEST_F(PickerDialog, CancelEscapeAndTheCloseBoxHandNothingBack)
{
    const struct {
        const char* how;
        std::function<void(HWND)> close;
    } ways[] = {
        {"Abbruch", [](HWND dialog) { SendCommand(dialog, IDCANCEL); }},
        {"Escape",
         [](HWND dialog) {
             // The key as the dialog manager sees it in its modal loop.
             HWND field = GetDlgItem(dialog, IDC_PICKER_RED_FIELD);
             // Posted, not sent: the modal loop sees only messages it takes from the queue, while
             // a sent key would go straight to the field's window procedure.
             PostMessageA(field, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
             PostMessageA(field, WM_KEYUP, VK_ESCAPE, 0xC0010001);
         }},
        {"close box", [](HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const auto& way : ways) {
        PickerOutcome outcome = RunPicker(10, 20, 30, [&](HWND dialog) {
            ClearField(dialog, IDC_PICKER_RED_FIELD);
            TypeIntoField(dialog, IDC_PICKER_RED_FIELD, "100");
            // The live colour has really changed by now, so the 10 handed back below shows that
            // closing discards the edit.
            EXPECT_EQ(255, picker_color.r);
            way.close(dialog);
            // Escape and the close box are only posted, so close returns before the dialog has
            // ended.
            EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); })) << way.how;
        });
        EXPECT_EQ(1, outcome.returned) << way.how;
        EXPECT_EQ(10, outcome.red) << way.how;
        EXPECT_EQ(20, outcome.green) << way.how;
        EXPECT_EQ(30, outcome.blue) << way.how;
        EXPECT_TRUE(ReadFileBytes(ColorsFile()).empty()) << way.how << ": nothing saved";
    }
}

TEST_F(PickerDialog, NoTemplateCountsAsConfirmedWithTheColourUnchanged)
{
    // A module without the template: the dialog cannot be made.
    int32_t red = 10, green = 20, blue = 30;
    // The three pointers carry the colour in and out, so 10, 20 and 30 must survive a call whose
    // dialog never ran.
    EXPECT_EQ(1, PickColor(nullptr, GetModuleHandleA(nullptr), settings_dir.c_str(), &red, &green, &blue));
    EXPECT_EQ(10, red);
    EXPECT_EQ(20, green);
    EXPECT_EQ(30, blue);
    EXPECT_EQ(kCustomColorsFileSize, ReadFileBytes(ColorsFile()).size()) << "saved as after OK";
    EXPECT_EQ(0, picker_presenter.use_count) << "the presenter is released";
}

// The colour button of the options dialog opens the picker of the plug-in
// itself on the fill colour; the picker's OK hands the colour to the options
// dialog, whose OK saves it.
#include "resource_ids.h"
#include "support/dialog_driver.h"
#include "support/dialog_patterns.h"
#include "support/picker_driver.h"
#include "support/plugin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Reads four bytes at offset at in the machine's byte order. A missing or short record reads as 0,
// so an expected 255 also proves that the bytes are there.
int32_t SettingsWord(const std::vector<uint8_t>& record, size_t at)
{
    int32_t value = 0;
    // memcpy, because the bytes of a vector<uint8_t> need not be read as an int32_t in place; the
    // size check keeps the copy inside the record.
    if (record.size() >= at + 4) memcpy(&value, &record[at], 4);
    return value;
}

// Opens the picker from the options dialog and runs pick on it; then OK on
// the options dialog. Gives FilterOption's result.
int PickThroughOptions(PluginCopy& copy, const std::string& settings_dir,
                       const std::function<void(HWND picker)>& pick)
{
    // The first function blocks in the options dialog until it closes; the second drives that
    // dialog, found by its caption, and its final OK lets the first return.
    return RunWithDialog(
        "Muster", [&] { return copy.plugin.options(nullptr, settings_dir.c_str()); },
        [&](HWND options) {
            HWND button = GetDlgItem(options, IDC_OPTIONS_COLOR_BUTTON);
            // Posted: the click runs the picker's modal loop inside the handler.
            PostMessageA(options, WM_COMMAND, MAKEWPARAM(IDC_OPTIONS_COLOR_BUTTON, BN_CLICKED),
                         reinterpret_cast<LPARAM>(button));
            // The picker runs on the options dialog's thread, so that thread and the caption
            // together identify it.
            HWND picker = WaitForDialog(GetWindowThreadProcessId(options, nullptr), kPickerCaption);
            ASSERT_NE(nullptr, picker);
            PaintNow(picker);
            pick(picker);
            // The options dialog's click handler is still inside the picker's modal loop until
            // then, and the new colour is handed over only after that loop ends. OK sent earlier
            // could save the old colour.
            ASSERT_TRUE(WaitUntil([&] { return !IsWindow(picker); }));
            PaintNow(options);
            SendCommand(options, IDOK);
        });
}

}  // namespace

TEST(PickerButton, OkInThePickerReachesTheSettingsFile)
{
    // The picker here belongs to the loaded plug-in, so the test judges it by its fields and the
    // saved files and does not read picker_color.
    PluginCopy copy = CopyPlugin("button");
    // The settings below name this pattern, so it has to exist before the dialog opens: 4 by 4
    // pixels, the first column black and the rest white.
    WriteFileBytes(copy.pattern_dir + "mesh1.bmp",
                   MakePatternBmp(4, 4, 24, {}, [](int32_t x, int32_t) { return x ? 0xFFFFFFu : 0u; }));
    const std::string settings = MakeScratchDir("settings");
    WriteSettings(settings, 255, 128, 0, "mesh1.bmp");

    int result = PickThroughOptions(copy, settings, [&](HWND picker) {
        // The three fields show the stored 255, 128, 0 as percentages, which proves that the
        // picker opened on the fill colour and not on a default.
        EXPECT_EQ("100", FieldText(picker, IDC_PICKER_RED_FIELD));
        EXPECT_EQ(" 50", FieldText(picker, IDC_PICKER_GREEN_FIELD));
        EXPECT_EQ("  0", FieldText(picker, IDC_PICKER_BLUE_FIELD));
        ClearField(picker, IDC_PICKER_BLUE_FIELD);
        TypeIntoField(picker, IDC_PICKER_BLUE_FIELD, "100");
        SendCommand(picker, IDOK);
    });
    EXPECT_EQ(1, result);
    std::vector<uint8_t> record = ReadFileBytes(settings + "zq_mesh.dat");
    // Red, green and blue lie at offsets 0, 4 and 8. Green must still be 128: saving the shown 50
    // instead would give 127.
    EXPECT_EQ(255, SettingsWord(record, 0));
    EXPECT_EQ(128, SettingsWord(record, 4));
    EXPECT_EQ(255, SettingsWord(record, 8));
    EXPECT_EQ(120u, ReadFileBytes(settings + "coldlg.dat").size()) << "custom colours beside the settings";
    UnloadPlugin(copy);
    RemoveTree(settings);
}

TEST(PickerButton, SwatchShowsThePickedColourAndCancelKeepsIt)
{
    PluginCopy copy = CopyPlugin("swatch");
    WriteFileBytes(copy.pattern_dir + "mesh1.bmp",
                   MakePatternBmp(4, 4, 24, {}, [](int32_t x, int32_t) { return x ? 0xFFFFFFu : 0u; }));
    const std::string settings = MakeScratchDir("settings");
    WriteSettings(settings, 0, 0, 255, "mesh1.bmp");

    RunWithDialog(
        "Muster", [&] { return copy.plugin.options(nullptr, settings.c_str()); },
        [&](HWND options) {
            const DWORD thread = GetWindowThreadProcessId(options, nullptr);
            // Goes along as the message's lParam. The commands below pass the bare control ID as
            // wParam, which equals the MAKEWPARAM form because BN_CLICKED is 0.
            HWND button = GetDlgItem(options, IDC_OPTIONS_COLOR_BUTTON);
            SIZE swatch = ControlSize(options, IDC_OPTIONS_SWATCH);
            // Waits for the colour at the swatch's centre, since the repaint may come after the
            // message that caused it.
            auto swatch_shows = [&](COLORREF colour) {
                return WaitForPixel(options, IDC_OPTIONS_SWATCH, swatch.cx / 2, swatch.cy / 2, colour);
            };
            PaintNow(options);
            EXPECT_TRUE(swatch_shows(RGB(0, 0, 255)));

            // Red through the picker's R field, confirmed.
            PostMessageA(options, WM_COMMAND, IDC_OPTIONS_COLOR_BUTTON, reinterpret_cast<LPARAM>(button));
            HWND picker = WaitForDialog(thread, kPickerCaption);
            ASSERT_NE(nullptr, picker);
            ClearField(picker, IDC_PICKER_RED_FIELD);
            TypeIntoField(picker, IDC_PICKER_RED_FIELD, "100");
            SendCommand(picker, IDOK);
            // Only red was typed, so the blue of the stored (0, 0, 255) must still be there.
            EXPECT_TRUE(swatch_shows(RGB(255, 0, 255))) << "repainted after OK";

            // Green typed, then cancelled: the swatch keeps the confirmed colour.
            PostMessageA(options, WM_COMMAND, IDC_OPTIONS_COLOR_BUTTON, reinterpret_cast<LPARAM>(button));
            picker = WaitForDialog(thread, kPickerCaption);
            ASSERT_NE(nullptr, picker);
            ClearField(picker, IDC_PICKER_GREEN_FIELD);
            // Were this edit to leak out, the swatch would turn from (255, 0, 255) to white.
            TypeIntoField(picker, IDC_PICKER_GREEN_FIELD, "100");
            SendCommand(picker, IDCANCEL);
            // The swatch already shows the expected colour, so without this wait the next check
            // could pass before the cancel has taken effect.
            ASSERT_TRUE(WaitUntil([&] { return !IsWindow(picker); }));
            EXPECT_TRUE(swatch_shows(RGB(255, 0, 255))) << "unchanged after Abbruch";
            SendCommand(options, IDCANCEL);
        });
    std::vector<uint8_t> record = ReadFileBytes(settings + "zq_mesh.dat");
    // The red written at the start, not the 255 confirmed in the picker: the picker's OK reaches
    // only the open options dialog, and the record changes with that dialog's own OK.
    EXPECT_EQ(0, SettingsWord(record, 0)) << "the options dialog was cancelled";
    // The custom colours do not wait for the options dialog: the first picker's OK wrote them, and
    // neither later cancel takes them back.
    EXPECT_FALSE(ReadFileBytes(settings + "coldlg.dat").empty()) << "saved by the picker's OK";
    UnloadPlugin(copy);
    RemoveTree(settings);
}

/*
 * Runs PickColor on the calling thread while a second thread works its dialog with window messages
 * and simulated mouse input. PreparePicker must come before RunPicker, because it stores the
 * colours folder in a static that RunPicker hands to PickColor; PickerTest::SetUp takes care of
 * that. The field and focus helpers send messages, which the dialog's own thread handles, while
 * the pixel helpers read through a device context. The waits poll through WaitUntil and give false
 * when the time runs out.
 */
#include "support/picker_driver.h"

#include "colorsel/custom_colors.h"
#include "colorsel/hsv.h"
#include "colorsel/picker.h"
#include "resource_ids.h"
#include "support/dialog_driver.h"
#include "support/plugin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// The custom colours' folder of the pickers RunPicker runs.
static std::string picker_colors_folder;

HMODULE PluginTemplates()
{
    static HMODULE plugin_module = nullptr;
    // Loaded on first use and kept for later calls; a failed load leaves null, so the next call
    // tries again.
    if (!plugin_module) plugin_module = LoadLibraryA((ProgramDir() + "ZQ_MESH.dll").c_str());
    return plugin_module;
}

void PreparePicker(const std::string& settings_dir)
{
    ASSERT_NE(nullptr, PluginTemplates());
    picker_colors_folder = settings_dir;
    memset(custom_colors, 0, sizeof custom_colors);
    picker_color = {};
}

PickerOutcome RunPicker(int32_t red, int32_t green, int32_t blue,
                        const std::function<void(HWND dialog)>& drive)
{
    // PickColor gets pointers to these three channels, so they show the starting colour unless it
    // writes to them.
    PickerOutcome outcome = {0, red, green, blue};
    HWND owner = CreateRecordingWindow();
    outcome.returned = RunWithDialog(
        kPickerCaption,
        [&] {
            return PickColor(owner, PluginTemplates(), picker_colors_folder.c_str(), &outcome.red, &outcome.green,
                             &outcome.blue);
        },
        [&](HWND dialog) {
            // The first paint has run before anything is read or pressed.
            PaintNow(dialog);
            drive(dialog);
            // A drive that stopped half-way must not leave a polling loop
            // waiting for a button that nobody releases.
            if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) MouseLeftUp();
            if (GetAsyncKeyState(VK_RBUTTON) & 0x8000) MouseRightUp();
        });
    DestroyWindow(owner);
    return outcome;
}

std::string FieldText(HWND dialog, int field_id) { return WindowText(GetDlgItem(dialog, field_id)); }

void ExpectFields(HWND dialog, const FieldTexts& expected)
{
    EXPECT_EQ(expected.r, FieldText(dialog, IDC_PICKER_RED_FIELD)) << "R";
    EXPECT_EQ(expected.g, FieldText(dialog, IDC_PICKER_GREEN_FIELD)) << "G";
    EXPECT_EQ(expected.b, FieldText(dialog, IDC_PICKER_BLUE_FIELD)) << "B";
    EXPECT_EQ(expected.h, FieldText(dialog, IDC_PICKER_HUE_FIELD)) << "H";
    EXPECT_EQ(expected.s, FieldText(dialog, IDC_PICKER_SATURATION_FIELD)) << "S";
    EXPECT_EQ(expected.v, FieldText(dialog, IDC_PICKER_VALUE_FIELD)) << "V";
}

void ClearField(HWND dialog, int field_id)
{
    HWND field = GetDlgItem(dialog, field_id);
    SendMessageA(field, EM_SETSEL, 0, -1);
    SendMessageA(field, WM_CLEAR, 0, 0);
}

void TypeIntoField(HWND dialog, int field_id, const std::string& characters)
{
    HWND field = GetDlgItem(dialog, field_id);
    for (char c : characters) {
        // The caret goes back to the end before each character, so nothing that moved it in
        // between changes where the next one lands. A position past the end is cut to the text's
        // length.
        SendMessageA(field, EM_SETSEL, 0x7FFF, 0x7FFF);
        // Going through unsigned char stops sign extension: where char is signed, byte 0xE4 is
        // -28, and this sends 228 instead of a huge value.
        SendMessageA(field, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 1);
    }
}

void FocusControl(HWND dialog, int control_id)
{
    // TRUE says that wparam is a control's handle. The dialog's thread changes the focus itself,
    // which SetFocus could not do from this thread.
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, control_id)), TRUE);
}

void SendSpin(HWND dialog, int spin_id, int code)
{
    SendMessageA(dialog, WM_VSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(GetDlgItem(dialog, spin_id)));
}

COLORREF ControlPixel(HWND dialog, int control_id, int32_t x, int32_t y)
{
    HWND control = GetDlgItem(dialog, control_id);
    HDC dc = GetDC(control);
    COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(control, dc);
    return colour;
}

SIZE ControlSize(HWND dialog, int control_id)
{
    RECT client = {};
    GetClientRect(GetDlgItem(dialog, control_id), &client);
    // A client rectangle starts at (0, 0), so right and bottom are the width and height.
    return {client.right, client.bottom};
}

bool NearOnScreen(COLORREF a, COLORREF b)
{
    if (ScreenBitsPerPixel() > 16) return a == b;
    // Compares 5-bit steps: 0x80 and 0x88 give 16 and 17 and count as near, 0x80 and 0x90 give 16
    // and 18 and do not.
    auto within_step = [](int p, int q) { return abs((p >> 3) - (q >> 3)) <= 1; };
    return within_step(GetRValue(a), GetRValue(b)) && within_step(GetGValue(a), GetGValue(b)) &&
           within_step(GetBValue(a), GetBValue(b));
}

bool WaitForPixel(HWND dialog, int control_id, int32_t x, int32_t y, COLORREF colour)
{
    return WaitUntil([&] { return SameOnScreen(ControlPixel(dialog, control_id, x, y), colour); });
}

bool WaitUntilResponsive(HWND dialog)
{
    return WaitUntil([&] {
        DWORD_PTR ignored = 0;
        // WM_NULL has no effect on arrival. Each probe gives up after 50 ms and returns 0, so a
        // busy dialog thread cannot block the poll past its limit for long.
        return SendMessageTimeoutA(dialog, WM_NULL, 0, 0, SMTO_NORMAL, 50, &ignored) != 0;
    });
}

static void SendMouseButton(DWORD flags)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    // No move flag is set, so the button acts wherever the cursor already is.
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

void MouseRightDown() { SendMouseButton(MOUSEEVENTF_RIGHTDOWN); }
void MouseRightUp() { SendMouseButton(MOUSEEVENTF_RIGHTUP); }

void PickerTest::SetUp()
{
    settings_dir = MakeScratchDir("settings");
    PreparePicker(settings_dir);
}

// Running the colour picker of the core library on the plug-in's own dialog
// template, and working its controls from the second thread that
// RunWithDialog starts.
#pragma once

#include <windows.h>

#include "support/plugin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

constexpr char kPickerCaption[] = "Farbauswahl";

// Points the next pickers at the plug-in's resources and at settings_dir for
// the custom colours, and clears the module-wide picker state as a fresh load
// of the module has it.
void PreparePicker(const std::string& settings_dir);
// The plug-in module, whose dialog templates the pickers use.
HMODULE PluginTemplates();

// A test with a fresh settings folder for the picker, removed afterwards.
class PickerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { RemoveTree(settings_dir); }
    std::string ColorsFile() const { return settings_dir + "coldlg.dat"; }

    std::string settings_dir;
};

struct PickerOutcome {
    int returned;
    int32_t red, green, blue;  // the caller's three integers afterwards
};
// PickColor on (red, green, blue), owned by a window of ours; drive runs on a
// second thread once the dialog is up.
PickerOutcome RunPicker(int32_t red, int32_t green, int32_t blue,
                        const std::function<void(HWND dialog)>& drive);

std::string FieldText(HWND dialog, int field_id);
// The six field texts, compared as the test expects them.
struct FieldTexts {
    const char *r, *g, *b, *h, *s, *v;
};
void ExpectFields(HWND dialog, const FieldTexts& expected);
// Keyboard-like entry into a field: the whole text selected and deleted, or
// characters typed one at a time at the end, each sending its notifications.
void ClearField(HWND dialog, int field_id);
void TypeIntoField(HWND dialog, int field_id, const std::string& characters);
// Moves the keyboard focus as the Tab key would.
void FocusControl(HWND dialog, int control_id);
// A spin arrow's scroll message, as the arrow sends it.
void SendSpin(HWND dialog, int spin_id, int code);

// The colour of a pixel of a control, read from the screen.
COLORREF ControlPixel(HWND dialog, int control_id, int32_t x, int32_t y);
// Client size of a control in pixels.
SIZE ControlSize(HWND dialog, int control_id);
// Equal as the screen shows them; at 16 bits per pixel dithering may raise a
// channel by one step of 8, so neighbouring steps count as equal there.
bool NearOnScreen(COLORREF a, COLORREF b);
// Waits until the control's pixel shows colour.
bool WaitForPixel(HWND dialog, int control_id, int32_t x, int32_t y, COLORREF colour);
// Waits until the dialog's thread takes messages again (a drag has ended).
bool WaitUntilResponsive(HWND dialog);

void MouseRightDown();
void MouseRightUp();

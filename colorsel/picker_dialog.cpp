// The picker dialog: its run, its procedure and the six numeric fields.
#include "colorsel/picker.h"

#include "colorsel/custom_colors.h"
#include "colorsel/fields.h"
#include "colorsel/hsv.h"
#include "colorsel/picker_ui.h"
#include "resources/resource_ids.h"
#include "screen/draw.h"
#include "screen/presenter.h"

// 1 while UpdateFields writes field texts: the fields' notifications that
// SetWindowTextA sends back at once must not read the texts back.
static int32_t updating_fields = 0;

// GetWindowTextA takes at most 29 characters and the terminator.
constexpr int kFieldReadSize = 30;

int PickColor(HWND owner, HINSTANCE templates, const char* colors_folder, int32_t* red, int32_t* green,
              int32_t* blue)
{
    picker_color.r = *red;
    picker_color.g = *green;
    picker_color.b = *blue;
    PresenterAcquire(picker_presenter, owner);
    LoadCustomColors(colors_folder);
    SyncColor(kSyncFromRgb);
    INT_PTR result = DialogBoxParamA(templates, "colorseldlg", owner, PickerDialogProc, 0);
    // -1 (no dialog) counts as confirmed: the colour goes back unchanged.
    if (result != 0) {
        *red = picker_color.r;
        *green = picker_color.g;
        *blue = picker_color.b;
        SaveCustomColors(colors_folder);
    }
    PresenterRelease(picker_presenter);
    return 1;
}

static void SetFieldText(HWND dialog, int32_t field_id, int32_t number, int32_t min_width)
{
    char text[kFieldTextSize];
    FormatFieldNumber(number, min_width, text);
    SetWindowTextA(GetDlgItem(dialog, field_id), text);
}

void UpdateFields(HWND dialog, int32_t which)
{
    updating_fields = 1;
    if (which & kRgbFields)
        for (int32_t id = IDC_PICKER_RED_FIELD; id <= IDC_PICKER_BLUE_FIELD; ++id)
            SetFieldText(dialog, id, FieldNumber(id), 3);
    if (which & kHsvFields)
        for (int32_t id = IDC_PICKER_HUE_FIELD; id <= IDC_PICKER_VALUE_FIELD; ++id)
            SetFieldText(dialog, id, FieldNumber(id), 3);
    updating_fields = 0;
}

void RefreshFieldControls(HWND dialog)
{
    for (int32_t id = IDC_PICKER_HUE_FIELD; id <= IDC_PICKER_BLUE_FIELD; ++id)
        RefreshControl(GetDlgItem(dialog, id));
}

static int32_t ReadField(HWND dialog, int32_t field_id, int32_t maximum, int32_t minimum)
{
    char text[kFieldReadSize];
    int length = GetWindowTextA(GetDlgItem(dialog, field_id), text, kFieldReadSize);
    if (length < 0) length = 0;
    return ReadFieldNumber(text, static_cast<size_t>(length), maximum, minimum);
}

// The new number goes into the field as "%d"; the field's own notification
// then applies it to the colour, as if it had been typed.
static int32_t StepField(HWND dialog, int32_t field_id, int32_t maximum, int32_t minimum, int32_t code)
{
    char text[kFieldReadSize];
    int length = GetWindowTextA(GetDlgItem(dialog, field_id), text, kFieldReadSize);
    if (length < 0) length = 0;
    int32_t n = StepFieldNumber(text, static_cast<size_t>(length), maximum, minimum, code);
    SetFieldText(dialog, field_id, n, 0);
    return n;
}

// A field was typed into, stepped, or gained or lost the focus: whatever it
// now shows becomes its component, and the other half follows.
static void ApplyField(HWND dialog, int32_t field_id)
{
    DrawMarkers(dialog);
    SetComponentFromField(field_id, ReadField(dialog, field_id, FieldMaximum(field_id), 0));
    int hsv = IsHsvField(field_id);
    SyncColor(hsv ? kSyncFromHsv : kSyncFromRgb);
    DrawMarkers(dialog);
    UpdateFields(dialog, hsv ? kRgbFields : kHsvFields);
    PaintPreviewSwatch(dialog);
}

static void PickerCommand(HWND dialog, int32_t id)
{
    if (updating_fields) return;
    if (id == IDOK) EndDialog(dialog, 1);
    else if (id == IDCANCEL) EndDialog(dialog, 0);
    else if (IsPickerField(id)) ApplyField(dialog, id);
}

static void PickerSpin(HWND dialog, HWND scroll_bar, int32_t code)
{
    int32_t field_id = FieldOfSpin(static_cast<int32_t>(GetWindowLongA(scroll_bar, GWL_ID)));
    if (!field_id) return;
    int32_t n = StepField(dialog, field_id, FieldMaximum(field_id), 0, code);
    SetComponentFromField(field_id, n);
}

static void PickerInit(HWND dialog)
{
    CenterWindow(dialog);
    UpdateFields(dialog, kAllFields);
}

// Answers 0 to every message, WM_INITDIALOG included, so the dialog manager
// does the rest (and gives no control the first focus).
INT_PTR CALLBACK PickerDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG: PickerInit(dialog); break;
    case WM_PAINT: PaintPicker(dialog); break;
    case WM_COMMAND: PickerCommand(dialog, LOWORD(wparam)); break;
    case WM_SYSCOMMAND:
        if (LOWORD(wparam) == SC_CLOSE) EndDialog(dialog, 0);
        break;
    case WM_VSCROLL: PickerSpin(dialog, reinterpret_cast<HWND>(lparam), LOWORD(wparam)); break;
    case WM_LBUTTONDOWN: PickerLeftButtonDown(dialog); break;
    case WM_RBUTTONDOWN: PickerRightButtonDown(dialog); break;
    default: break;
    }
    return 0;
}

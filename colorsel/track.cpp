// Left-button presses in the picker: drags on the disc and the bars, and the
// choice of a custom colour. The drags poll the pointer and the button
// directly and take nothing from the message queue until the button is up.
#include "colorsel/geometry.h"
#include "colorsel/hsv.h"
#include "colorsel/picker_ui.h"
#include "resources/resource_ids.h"

static int ButtonDown(int virtual_key) { return (GetAsyncKeyState(virtual_key) & 0x8000) != 0; }

static int ControlContains(HWND dialog, int32_t id, POINT screen_point)
{
    RECT rect;
    if (!GetWindowRect(GetDlgItem(dialog, id), &rect)) return 0;
    return PtInRect(&rect, screen_point) != 0;
}

static POINT CursorInClient(HWND control)
{
    POINT point = {};
    GetCursorPos(&point);
    ScreenToClient(control, &point);
    return point;
}

// After every change of colour in a drag: the new markers, all six fields,
// the preview, and a repaint of the fields, since no message loop runs.
static void ShowDraggedColor(HWND dialog)
{
    DrawMarkers(dialog);
    UpdateFields(dialog, kAllFields);
    PaintPreviewSwatch(dialog);
    RefreshFieldControls(dialog);
}

void PickerLeftButtonDown(HWND dialog)
{
    POINT point = {};
    GetCursorPos(&point);
    if (ControlContains(dialog, IDC_PICKER_DISC, point)) TrackDisc(dialog);
    if (ControlContains(dialog, IDC_PICKER_VALUE_BAR, point)) TrackValueBar(dialog);
    for (int32_t channel = 0; channel < 3; ++channel)
        if (ControlContains(dialog, IDC_PICKER_RED_BAR + channel, point)) TrackChannelBar(dialog, channel);

    int32_t slot = SwatchAt(dialog, point);
    if (slot < 0) return;
    HoldSwatchFrame(dialog, slot, VK_LBUTTON);
    SelectCustomColor(dialog, slot);
}

void TrackDisc(HWND dialog)
{
    HWND disc = GetDlgItem(dialog, IDC_PICKER_DISC);
    RECT client = {};
    GetClientRect(disc, &client);
    int32_t radius = client.bottom / 2;
    POINT last = {-1, -1};
    ShowCursor(FALSE);
    while (ButtonDown(VK_LBUTTON)) {
        POINT point = CursorInClient(disc);
        // The disc repeats its updates on every move, even when the hue and
        // saturation come out the same.
        if (point.x == last.x && point.y == last.y) continue;
        DrawMarkers(dialog);
        DiscDragHueSat(point.x, point.y, radius, &picker_color.h, &picker_color.s);
        // On black no hue would show; the disc is drawn at full value.
        if (picker_color.v == 0) picker_color.v = 255;
        SyncColor(kSyncFromHsv);
        ShowDraggedColor(dialog);
        last = point;
    }
    ShowCursor(TRUE);
}

void TrackValueBar(HWND dialog)
{
    HWND bar = GetDlgItem(dialog, IDC_PICKER_VALUE_BAR);
    RECT client = {};
    GetClientRect(bar, &client);
    ShowCursor(FALSE);
    while (ButtonDown(VK_LBUTTON)) {
        int32_t value = ValueBarDragValue(CursorInClient(bar).y, client.bottom);
        if (value == picker_color.v) continue;
        DrawMarkers(dialog);
        picker_color.v = value;
        SyncColor(kSyncFromHsv);
        ShowDraggedColor(dialog);
    }
    ShowCursor(TRUE);
}

void TrackChannelBar(HWND dialog, int32_t channel)
{
    HWND bar = GetDlgItem(dialog, IDC_PICKER_RED_BAR + channel);
    RECT client = {};
    GetClientRect(bar, &client);
    int32_t* component = channel == 0 ? &picker_color.r : channel == 1 ? &picker_color.g : &picker_color.b;
    ShowCursor(FALSE);
    while (ButtonDown(VK_LBUTTON)) {
        int32_t value = ChannelBarDragValue(CursorInClient(bar).x, client.right);
        if (value == *component) continue;
        DrawMarkers(dialog);
        *component = value;
        SyncColor(kSyncFromRgb);
        ShowDraggedColor(dialog);
    }
    ShowCursor(TRUE);
}

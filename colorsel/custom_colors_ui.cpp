// The custom colour swatches in the picker: painting, storing the current
// colour with the right button, choosing one with the left.
#include "colorsel/custom_colors.h"
#include "colorsel/hsv.h"
#include "colorsel/picker_ui.h"
#include "resources/resource_ids.h"
#include "screen/draw.h"

int32_t SwatchAt(HWND dialog, POINT screen_point)
{
    int32_t hit = -1;
    for (int32_t slot = 0; slot < kShownCustomColors; ++slot) {
        RECT rect;
        if (GetWindowRect(GetDlgItem(dialog, IDC_PICKER_FIRST_SWATCH + slot), &rect) &&
            PtInRect(&rect, screen_point))
            hit = slot;
    }
    return hit;
}

void HoldSwatchFrame(HWND dialog, int32_t slot, int virtual_key)
{
    HWND swatch = GetDlgItem(dialog, IDC_PICKER_FIRST_SWATCH + slot);
    HDC dc = GetDC(swatch);
    RECT client = {};
    GetClientRect(swatch, &client);
    XorFrame(dc, 2, 2, client.right - 4, client.bottom - 4);
    while (GetAsyncKeyState(virtual_key) & 0x8000) {
    }
    XorFrame(dc, 2, 2, client.right - 4, client.bottom - 4);
    ReleaseDC(swatch, dc);
}

void PickerRightButtonDown(HWND dialog)
{
    POINT point = {};
    GetCursorPos(&point);
    int32_t slot = SwatchAt(dialog, point);
    if (slot < 0) return;
    HoldSwatchFrame(dialog, slot, VK_RBUTTON);
    StoreCustomColor(dialog, slot);
}

void StoreCustomColor(HWND dialog, int32_t slot)
{
    custom_colors[slot] = ColorWordOf(picker_color.r, picker_color.g, picker_color.b);
    PaintCustomColor(dialog, slot);
}

void SelectCustomColor(HWND dialog, int32_t slot)
{
    uint32_t word = custom_colors[slot];
    picker_color.r = RedOfWord(word);
    picker_color.g = GreenOfWord(word);
    picker_color.b = BlueOfWord(word);
    SyncColor(kSyncFromRgb);
    // The old markers stay; the repaint below draws every picture afresh.
    DrawMarkers(dialog);
    UpdateFields(dialog, kAllFields);
    RefreshControl(dialog);
}

void PaintCustomColor(HWND dialog, int32_t slot)
{
    HWND swatch = GetDlgItem(dialog, IDC_PICKER_FIRST_SWATCH + slot);
    RECT client = {};
    GetClientRect(swatch, &client);
    HDC dc = GetDC(swatch);
    uint32_t word = custom_colors[slot];
    // The last column and row keep the control's own black edge.
    FillColorRect(dc, 0, 0, client.right - 1, client.bottom - 1,
                  RGB(RedOfWord(word), GreenOfWord(word), BlueOfWord(word)));
    ReleaseDC(swatch, dc);
}

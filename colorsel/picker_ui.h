// The picker's Windows side, shared by its dialog, painting, tracking and
// custom-colour files. Every function takes the picker dialog's window.
#pragma once

#include <windows.h>

#include <cstdint>

INT_PTR CALLBACK PickerDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Field texts ("%3d") for picker_color; which: 1 the R, G, B fields, 2 the
// H, S, V fields, 3 all six. The notifications the new texts cause are ignored.
constexpr int32_t kRgbFields = 1;
constexpr int32_t kHsvFields = 2;
constexpr int32_t kAllFields = 3;
void UpdateFields(HWND dialog, int32_t which);
// Repaints the six fields at once, for the drag loops that take no messages.
void RefreshFieldControls(HWND dialog);

// Painting: the whole picker, the markers (inverted, so a second call with an
// unchanged colour removes them) and the preview swatch.
void PaintPicker(HWND dialog);
void PaintDisc(HWND dialog);
void PaintValueBar(HWND dialog);
void PaintChannelBar(HWND dialog, int32_t channel);
void DrawMarkers(HWND dialog);
void DrawDiscMarker(HWND dialog);
void DrawValueMarker(HWND dialog);
void DrawChannelMarker(HWND dialog, int32_t channel);
void PaintPreviewSwatch(HWND dialog);

// Mouse presses. The drags poll the pointer until the button comes up.
void PickerLeftButtonDown(HWND dialog);
void TrackDisc(HWND dialog);
void TrackValueBar(HWND dialog);
void TrackChannelBar(HWND dialog, int32_t channel);
void PickerRightButtonDown(HWND dialog);

// Custom colour swatches, slot 0..19.
// The swatch whose window holds the screen point (the last of them), or -1.
int32_t SwatchAt(HWND dialog, POINT screen_point);
// An inverted frame on the swatch until the mouse button (VK_LBUTTON or
// VK_RBUTTON) is up, wherever the pointer then is.
void HoldSwatchFrame(HWND dialog, int32_t slot, int virtual_key);
void StoreCustomColor(HWND dialog, int32_t slot);
void SelectCustomColor(HWND dialog, int32_t slot);
void PaintCustomColor(HWND dialog, int32_t slot);

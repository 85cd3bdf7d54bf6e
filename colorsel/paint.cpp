// Painting of the picker: the disc, the bars, their markers and the preview.
// The pictures do not depend on the colour; only the markers (inverted, so
// that drawing them again removes them) and the preview show it.
#include "colorsel/geometry.h"
#include "colorsel/hsv.h"
#include "colorsel/picker_ui.h"
#include "resources/resource_ids.h"
#include "screen/draw.h"
#include "screen/presenter.h"

namespace {

// A control's window, client size and a device context to draw into it at
// once. The static controls share their parent's clipping, so what is drawn
// may reach the dialog around them unless a region clips it.
struct ControlCanvas {
    HWND window;
    HDC dc;
    int32_t width;
    int32_t height;
};

ControlCanvas OpenCanvas(HWND dialog, int32_t id)
{
    ControlCanvas canvas = {};
    canvas.window = GetDlgItem(dialog, id);
    RECT client = {};
    GetClientRect(canvas.window, &client);
    canvas.width = client.right;
    canvas.height = client.bottom;
    canvas.dc = GetDC(canvas.window);
    return canvas;
}

void CloseCanvas(const ControlCanvas& canvas) { ReleaseDC(canvas.window, canvas.dc); }

// Rows longer than the presenter's row are never drawn past it.
int32_t RowWidth(const ControlCanvas& canvas)
{
    return canvas.width < kPresenterRowWidth ? canvas.width : kPresenterRowWidth;
}

COLORREF CurrentColorRef()
{
    return RGB(picker_color.r & 255, picker_color.g & 255, picker_color.b & 255);
}

}  // namespace

void PaintPicker(HWND dialog)
{
    // The dialog's own update region is validated; everything is drawn
    // through the controls' device contexts after each has painted itself.
    PAINTSTRUCT paint;
    BeginPaint(dialog, &paint);
    EndPaint(dialog, &paint);

    RefreshControl(GetDlgItem(dialog, IDC_PICKER_DISC));
    PaintDisc(dialog);
    RefreshControl(GetDlgItem(dialog, IDC_PICKER_VALUE_BAR));
    PaintValueBar(dialog);
    for (int32_t channel = 0; channel < 3; ++channel) {
        RefreshControl(GetDlgItem(dialog, IDC_PICKER_RED_BAR + channel));
        PaintChannelBar(dialog, channel);
    }
    DrawMarkers(dialog);
    RefreshControl(GetDlgItem(dialog, IDC_PICKER_PREVIEW));
    PaintPreviewSwatch(dialog);
    for (int32_t slot = 0; slot < 20; ++slot) {
        RefreshControl(GetDlgItem(dialog, IDC_PICKER_FIRST_SWATCH + slot));
        PaintCustomColor(dialog, slot);
    }
}

void PaintDisc(HWND dialog)
{
    ControlCanvas canvas = OpenCanvas(dialog, IDC_PICKER_DISC);
    HRGN clip = CreateRectRgn(0, 0, canvas.width, canvas.height);
    SelectClipRgn(canvas.dc, clip);
    uint8_t row[3 * kPresenterRowWidth];
    int32_t width = RowWidth(canvas);
    for (int32_t y = 0; y < canvas.height; ++y) {
        BuildDiscRow(y, width, canvas.height, row);
        PresentRow(picker_presenter, canvas.dc, y, 0, width - 1, row);
    }
    CloseCanvas(canvas);
    DeleteObject(clip);
}

void PaintValueBar(HWND dialog)
{
    ControlCanvas canvas = OpenCanvas(dialog, IDC_PICKER_VALUE_BAR);
    uint8_t row[3 * kPresenterRowWidth];
    int32_t width = RowWidth(canvas);
    for (int32_t y = 0; y < canvas.height; ++y) {
        BuildValueBarRow(y, width, canvas.height, row);
        PresentRow(picker_presenter, canvas.dc, y, 0, width - 1, row);
    }
    CloseCanvas(canvas);
}

void PaintChannelBar(HWND dialog, int32_t channel)
{
    ControlCanvas canvas = OpenCanvas(dialog, IDC_PICKER_RED_BAR + channel);
    uint8_t row[3 * kPresenterRowWidth];
    int32_t width = RowWidth(canvas);
    // Every row of a channel bar is alike: the ramp runs across the width.
    BuildChannelBarRow(channel, width, row);
    for (int32_t y = 0; y < canvas.height; ++y)
        PresentRow(picker_presenter, canvas.dc, y, 0, width - 1, row);
    CloseCanvas(canvas);
}

void DrawMarkers(HWND dialog)
{
    DrawDiscMarker(dialog);
    DrawValueMarker(dialog);
    for (int32_t channel = 0; channel < 3; ++channel) DrawChannelMarker(dialog, channel);
}

void DrawDiscMarker(HWND dialog)
{
    ControlCanvas canvas = OpenCanvas(dialog, IDC_PICKER_DISC);
    HRGN clip = CreateRectRgn(0, 0, canvas.width, canvas.height);
    SelectClipRgn(canvas.dc, clip);
    int32_t x = 0, y = 0;
    DiscMarkerPosition(picker_color.h, picker_color.s, canvas.height / 2, &x, &y);
    XorDottedLine(canvas.dc, x - 8, y, x + 8, y);
    XorDottedLine(canvas.dc, x, y - 8, x, y + 8);
    CloseCanvas(canvas);
    DeleteObject(clip);
}

void DrawValueMarker(HWND dialog)
{
    ControlCanvas canvas = OpenCanvas(dialog, IDC_PICKER_VALUE_BAR);
    int32_t y = ValueMarkerRow(picker_color.v, canvas.height);
    XorDottedLine(canvas.dc, 0, y, canvas.width, y);
    CloseCanvas(canvas);
}

void DrawChannelMarker(HWND dialog, int32_t channel)
{
    ControlCanvas canvas = OpenCanvas(dialog, IDC_PICKER_RED_BAR + channel);
    int32_t value = channel == 0 ? picker_color.r : channel == 1 ? picker_color.g : picker_color.b;
    int32_t x = ChannelMarkerColumn(value, canvas.width);
    XorDottedLine(canvas.dc, x, 0, x, canvas.height);
    CloseCanvas(canvas);
}

void PaintPreviewSwatch(HWND dialog)
{
    ControlCanvas canvas = OpenCanvas(dialog, IDC_PICKER_PREVIEW);
    FillColorRect(canvas.dc, 0, 0, canvas.width, canvas.height, CurrentColorRef());
    CloseCanvas(canvas);
}

// The pattern sheet on Windows: the picture is a DIB section, so that GDI
// draws the names into the same pixels the swatches were painted into.
#include "host/platform/sheet_text.h"

#include "host/base/report.h"
#include "host/patterns/pattern_sheet.h"
#include "host/platform/system_error.h"

#include <windows.h>

// The options dialog's font: Arial at 10 points.
constexpr int kLabelPoints = 10;
constexpr char kLabelFace[] = "Arial";

struct SheetCanvas {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old_bitmap;
    HFONT font;
    HGDIOBJ old_font;
    SheetPixels pixels;
};

static void EndCanvas(SheetCanvas* canvas)
{
    if (canvas->old_font) SelectObject(canvas->dc, canvas->old_font);
    if (canvas->font) DeleteObject(canvas->font);
    if (canvas->old_bitmap) SelectObject(canvas->dc, canvas->old_bitmap);
    if (canvas->bitmap) DeleteObject(canvas->bitmap);
    if (canvas->dc) DeleteDC(canvas->dc);
}

static int BeginCanvas(const SheetLayout& layout, SheetCanvas* canvas)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = layout.width;
    info.bmiHeader.biHeight = -layout.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    canvas->dc = CreateCompatibleDC(nullptr);
    if (canvas->dc) canvas->bitmap = CreateDIBSection(canvas->dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (canvas->bitmap) canvas->old_bitmap = SelectObject(canvas->dc, canvas->bitmap);
    if (canvas->old_bitmap)
        canvas->font = CreateFontA(-MulDiv(kLabelPoints, GetDeviceCaps(canvas->dc, LOGPIXELSY), 72), 0, 0, 0,
                                   FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, kLabelFace);
    if (canvas->font) canvas->old_font = SelectObject(canvas->dc, canvas->font);
    if (!canvas->old_font) {
        ReportError("cannot make a picture of %d x %d pixels for the sheet: %s.", layout.width, layout.height,
                    DescribeSystemError(GetLastError()));
        return 0;
    }
    // Rows of a 24-bit DIB are padded to 4 bytes.
    canvas->pixels = {static_cast<uint8_t*>(bits), (3 * static_cast<size_t>(layout.width) + 3) & ~size_t{3},
                      layout.width, layout.height};
    return 1;
}

// One line centred across and down, cut with "..." when too wide.
static void DrawLabel(HDC dc, SheetRect rect, const char* text)
{
    RECT box = {rect.left, rect.top, rect.right, rect.bottom};
    DrawTextA(dc, text, -1, &box, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

int WritePatternSheet(const char* path, SheetTile* tiles, int32_t count, int32_t red, int32_t green,
                      int32_t blue)
{
    SheetLayout layout = LayoutSheet(count);
    SheetCanvas canvas = {};
    int written = 0;
    if (BeginCanvas(layout, &canvas)) {
        PaintSheet(layout, tiles, red, green, blue, canvas.pixels);
        SetBkMode(canvas.dc, TRANSPARENT);
        SetTextColor(canvas.dc, RGB(0, 0, 0));
        for (int32_t i = 0; i < count; ++i) {
            DrawLabel(canvas.dc, LabelRectOf(layout, i), tiles[i].name);
            if (!tiles[i].painted) DrawLabel(canvas.dc, SwatchRectOf(layout, i), "unreadable");
        }
        // The text must be in the pixels before they are read.
        GdiFlush();
        written = WriteSheetPng(path, canvas.pixels);
    }
    EndCanvas(&canvas);
    return written;
}

/*
 * Draws fills, frames and inverted outlines with GDI into a device context the caller supplies,
 * and places or repaints windows. FillRaisedRect joins the fill and the frame. The two Xor
 * routines invert what is on the screen, so they need no saved copy of the picture to remove a
 * shape again.
 */
#include "screen/draw.h"

void FillColorRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    RECT rectangle;
    SetRect(&rectangle, left, top, right, bottom);
    FillRect(dc, &rectangle, brush);
    DeleteObject(brush);
}

void DrawRaisedFrame(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    HGDIOBJ previous = SelectObject(dc, GetStockObject(WHITE_PEN));
    MoveToEx(dc, right, top, nullptr);
    LineTo(dc, left, top);
    LineTo(dc, left, bottom);
    // With the caller's pen back, the last two edges go on from (left, bottom), where the white
    // ones ended.
    SelectObject(dc, previous);
    LineTo(dc, right, bottom);
    LineTo(dc, right, top);
}

void FillRaisedRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    COLORREF colour)
{
    FillColorRect(dc, left, top, right, bottom, colour);
    DrawRaisedFrame(dc, left, top, right, bottom);
}

void XorFrame(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    SetROP2(dc, R2_NOT);
    // Each segment leaves out its end pixel, which the next one draws as its start. So every
    // corner is inverted once; twice would cancel out.
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y1);
    LineTo(dc, x2, y2);
    LineTo(dc, x1, y2);
    LineTo(dc, x1, y1);
    SetROP2(dc, R2_COPYPEN);
}

void XorDottedLine(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    HPEN pen = CreatePen(PS_DOT, 0, RGB(0, 0, 0));
    HGDIOBJ previous = SelectObject(dc, pen);
    SetROP2(dc, R2_NOT);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SetROP2(dc, R2_COPYPEN);
    // The pen must leave dc before it is deleted.
    SelectObject(dc, previous);
    DeleteObject(pen);
}

void CenterWindow(HWND window)
{
    RECT frame;
    GetWindowRect(window, &frame);
    const int32_t width = frame.right - frame.left;
    const int32_t height = frame.bottom - frame.top;
    // Signed division truncates toward zero: 3 pixels too wide gives -1.
    const int32_t x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int32_t y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    MoveWindow(window, x, y, width, height, TRUE);
}

void RefreshControl(HWND window)
{
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
}

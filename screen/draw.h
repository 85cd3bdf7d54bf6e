// Small drawing routines shared by both dialogs. Rectangles leave out their
// right column and bottom row; lines leave out their end point.
#pragma once

#include <windows.h>

#include <cstdint>

// Solid fill of columns left ... right - 1, rows top ... bottom - 1. Pen, mix
// mode and current position stay as they were.
void FillColorRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   COLORREF colour);
// Top and left edges in white, bottom and right edges (one pixel outside the
// fill of the same corners) in the pen dc holds. Leaves that pen selected and
// the current position at (right, top).
void DrawRaisedFrame(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
// FillColorRect, then DrawRaisedFrame on the same corners.
void FillRaisedRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    COLORREF colour);
// An inverted outline with dc's pen; a second call with the same corners
// restores the picture. Leaves R2_COPYPEN and the position at (x1, y1).
void XorFrame(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// An inverted dotted line from (x1, y1) up to, not including, (x2, y2); drawn
// again it restores the picture. Leaves R2_COPYPEN and dc's own pen.
void XorDottedLine(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Moves window to the middle of the screen, keeping its size; a window larger
// than the screen gets a negative position.
void CenterWindow(HWND window);
// Repaints window's whole client area before returning (owner drawing included).
void RefreshControl(HWND window);

// Row presenter: draws BgrRows onto a device context at whatever depth the
// display has, through a one-row surface in the display's own pixel format.
// Two independent instances: one for the options dialog, one for the picker.
#pragma once

#include <windows.h>

#include <cstdint>

// Width of the surface row: the most pixels one PresentRow draws.
constexpr int32_t kPresenterRowWidth = 1024;
constexpr int32_t kPresenterSurfaceRows = 5;

struct RowPresenter {
    int32_t use_count;  // 0 idle, 1 acquired
    int32_t depth;      // 15, 16, 24, 32 are drawn; anything else draws nothing
    // The surface: set and cleared together. bits is row 0 of the DIB section.
    uint8_t* bits;
    HBITMAP bitmap;
    HDC mem_dc;
    HBITMAP old_bitmap;
    // Byte of a pixel where red, green and blue are kept (depths 24 and 32).
    int32_t red_pos;
    int32_t green_pos;
    int32_t blue_pos;
};

extern RowPresenter options_presenter;
extern RowPresenter picker_presenter;

// Makes the instance ready for drawing on window's display: the surface, the
// memory device context, the depth and the channel positions. An instance
// already acquired is left alone. Shows "ERROR1" (owned by window) when the
// surface cannot be made; the instance then draws nothing. Always 1.
int PresenterAcquire(RowPresenter& presenter, HWND window);
// Gives the surface back and makes the instance idle. Always 1.
int PresenterRelease(RowPresenter& presenter);

// Draws row (x_last - x_first + 1 BgrRow pixels, element 0 at column x_first)
// onto line y of dc. Columns left of 0 are cut off, and so is whatever would
// go past the surface's row width.
void PresentRow(RowPresenter& presenter, HDC dc, int32_t y, int32_t x_first, int32_t x_last,
                const uint8_t* row);

// A top-down DIB section of width x |height| at dc's depth and planes: its
// pixel memory into presenter.bits and its handle into presenter.bitmap. 0,
// and nothing stored, when it cannot be made.
int CreateRowSurface(HDC dc, int32_t width, int32_t height, RowPresenter& presenter);

// The converters: count pixels into surface row 0, then one BitBlt of them to
// columns x_first ... of line y.
void ConvertRow15(RowPresenter& presenter, HDC dc, int32_t y, int32_t x_first, int32_t count,
                  const uint8_t* row);
void ConvertRow16(RowPresenter& presenter, HDC dc, int32_t y, int32_t x_first, int32_t count,
                  const uint8_t* row);
void ConvertRow24(RowPresenter& presenter, HDC dc, int32_t y, int32_t x_first, int32_t count,
                  const uint8_t* row);
void ConvertRow32(RowPresenter& presenter, HDC dc, int32_t y, int32_t x_first, int32_t count,
                  const uint8_t* row);

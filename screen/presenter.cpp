/*
 * Shows rows of blue, green, red pixels through a small DIB section. PresenterAcquire creates the
 * surface and learns its pixel layout by drawing pure colours and reading the bytes back.
 * PresentRow then clips a row and picks the converter for that depth, which packs the pixels into
 * the surface and copies them to the target. PresenterRelease takes the surface down. The two
 * presenters each hold their own surface and layout, so each must be acquired before its rows
 * appear.
 */
#include "screen/presenter.h"

#include "screen/pixel_format.h"

RowPresenter options_presenter;
RowPresenter picker_presenter;

static void ClearSurface(RowPresenter& presenter)
{
    presenter.bits = nullptr;
    presenter.bitmap = nullptr;
    presenter.mem_dc = nullptr;
    presenter.old_bitmap = nullptr;
}

// On success sets bits and bitmap together; on failure gives 0 and leaves presenter as it was. The
// pixel memory belongs to the bitmap and goes when that is deleted.
int CreateRowSurface(HDC dc, int32_t width, int32_t height, RowPresenter& presenter)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // negative: top-down, row 0 first in memory
    // Planes and bits per pixel follow dc, so the surface has the pixel size of its target.
    info.bmiHeader.biPlanes = static_cast<WORD>(GetDeviceCaps(dc, PLANES));
    info.bmiHeader.biBitCount = static_cast<WORD>(GetDeviceCaps(dc, BITSPIXEL));
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return 0;
    if (!bits) {
        DeleteObject(bitmap);
        return 0;
    }
    presenter.bits = static_cast<uint8_t*>(bits);
    presenter.bitmap = bitmap;
    return 1;
}

// A 16-bit surface that keeps only five bits of green is packed 5-5-5.
static void ProbeGreen(RowPresenter& presenter)
{
    SetPixel(presenter.mem_dc, 0, 0, RGB(0, 255, 0));
    // GDI may hold drawing calls back in a batch; without the flush the bytes could be read before
    // the pixel is in them.
    GdiFlush();
    // Full green is 0x07E0 in 5-6-5 but 0x03E0 in 5-5-5, where the mask then misses a bit and the
    // depth becomes 15.
    const uint32_t word = presenter.bits[0] + 256u * presenter.bits[1];
    if ((word & 0x07E0) != 0x07E0) presenter.depth = 15;
}

// Where the surface keeps each channel: the last non-zero byte of the first
// three of a pure red, a pure green and a pure blue pixel.
static void ProbeChannels(RowPresenter& presenter, int32_t pixel_size)
{
    // Example: with 3-byte pixels stored blue, green, red, the red pixel reads 00 00 FF, so
    // red_pos becomes 2, and the blue one gives blue_pos 0. A channel that shows no non-zero byte
    // keeps its earlier position.
    SetPixel(presenter.mem_dc, 0, 0, RGB(255, 0, 0));
    SetPixel(presenter.mem_dc, 1, 0, RGB(0, 255, 0));
    SetPixel(presenter.mem_dc, 2, 0, RGB(0, 0, 255));
    GdiFlush();
    const uint8_t* bits = presenter.bits;
    for (int32_t c = 0; c < 3; ++c)
        if (bits[c] != 0) presenter.red_pos = c;
    for (int32_t c = 0; c < 3; ++c)
        if (bits[pixel_size + c] != 0) presenter.green_pos = c;
    for (int32_t c = 0; c < 3; ++c)
        if (bits[2 * pixel_size + c] != 0) presenter.blue_pos = c;
}

int PresenterAcquire(RowPresenter& presenter, HWND window)
{
    // A repeated acquire changes nothing, even for another window; a release has to come first.
    if (presenter.use_count != 0) return 1;
    presenter.use_count = 1;
    ClearSurface(presenter);

    HDC window_dc = GetDC(window);
    HDC new_dc = CreateCompatibleDC(window_dc);
    // The negated row count makes the surface top-down, so that bits points at row 0. A failure is
    // reported, but the acquire still goes on and gives 1.
    if (!CreateRowSurface(window_dc, kPresenterRowWidth, -kPresenterSurfaceRows, presenter))
        MessageBoxA(window, "ERROR1", "error", MB_OK);
    presenter.mem_dc = new_dc;
    // The DC's first bitmap is kept because it has to be selected back before ours can be deleted.
    if (presenter.bitmap)
        presenter.old_bitmap = static_cast<HBITMAP>(SelectObject(new_dc, presenter.bitmap));
    presenter.depth = GetDeviceCaps(window_dc, BITSPIXEL) * GetDeviceCaps(window_dc, PLANES);

    // Without a surface there is no pixel memory to probe; the instance then
    // draws nothing (PresentRow checks bits).
    if (presenter.bits && presenter.mem_dc) {
        // A reported 16 bits leaves open how green is stored, and 24 or 32 bits leave open the
        // byte order, so both are measured.
        if (presenter.depth == 16) ProbeGreen(presenter);
        else if (presenter.depth == 24) ProbeChannels(presenter, 3);
        else if (presenter.depth == 32) ProbeChannels(presenter, 4);
    }
    ReleaseDC(window, window_dc);
    return 1;
}

int PresenterRelease(RowPresenter& presenter)
{
    // An acquire never counts past 1, so every release ends idle, and one
    // without an acquire leaves the count at 0 rather than below.
    presenter.use_count = 0;
    if (presenter.mem_dc) {
        // Order matters: a bitmap still selected in a DC cannot be deleted, so it is swapped out
        // first, and the DC goes last.
        if (presenter.old_bitmap) SelectObject(presenter.mem_dc, presenter.old_bitmap);
        if (presenter.bitmap) DeleteObject(presenter.bitmap);
        DeleteDC(presenter.mem_dc);
    }
    ClearSurface(presenter);
    return 1;
}

// The packed pixels start at column 0 of surface row 0 wherever they are headed; only the
// destination uses x_first and y.
static void CopySurfaceRow(RowPresenter& presenter, HDC dc, int32_t y, int32_t x_first,
                           int32_t count)
{
    GdiFlush();
    BitBlt(dc, x_first, y, count, 1, presenter.mem_dc, 0, 0, SRCCOPY);
}

void ConvertRow15(RowPresenter& presenter, HDC dc, int32_t y, int32_t x_first, int32_t count,
                  const uint8_t* row)
{
    PackRow15(presenter.bits, y, x_first, count, row);
    CopySurfaceRow(presenter, dc, y, x_first, count);
}

void ConvertRow16(RowPresenter& presenter, HDC dc, int32_t y, int32_t x_first, int32_t count,
                  const uint8_t* row)
{
    PackRow16(presenter.bits, y, x_first, count, row);
    CopySurfaceRow(presenter, dc, y, x_first, count);
}

void ConvertRow24(RowPresenter& presenter, HDC dc, int32_t y, int32_t x_first, int32_t count,
                  const uint8_t* row)
{
    // No target position is passed, since whole 8-bit channels need no dithering.
    PackRowChannels(presenter.bits, 3, presenter.red_pos, presenter.green_pos, presenter.blue_pos,
                    count, row);
    CopySurfaceRow(presenter, dc, y, x_first, count);
}

void ConvertRow32(RowPresenter& presenter, HDC dc, int32_t y, int32_t x_first, int32_t count,
                  const uint8_t* row)
{
    PackRowChannels(presenter.bits, 4, presenter.red_pos, presenter.green_pos, presenter.blue_pos,
                    count, row);
    CopySurfaceRow(presenter, dc, y, x_first, count);
}

// Both ends are inclusive, and row starts with the pixel for x_first.
void PresentRow(RowPresenter& presenter, HDC dc, int32_t y, int32_t x_first, int32_t x_last,
                const uint8_t* row)
{
    if (!presenter.bits || !presenter.mem_dc || !row) return;
    // 64-bit so that no pair of 32-bit ends overflows.
    if (static_cast<int64_t>(x_last) - x_first + 1 < 1) return;
    if (x_last < 0) return;
    if (x_first < 0) {
        // Skips the pixels left of column 0: from -2 to 5, row moves on 6 bytes and 6 pixels
        // remain. The negation is done in 64 bits because the smallest 32-bit value has no
        // positive counterpart.
        row += 3 * static_cast<int64_t>(-static_cast<int64_t>(x_first));
        x_first = 0;
    }
    int32_t count = x_last - x_first + 1;
    // The surface holds one row of kPresenterRowWidth pixels; more is cut off.
    if (count > kPresenterRowWidth) count = kPresenterRowWidth;

    switch (presenter.depth) {
    case 15: ConvertRow15(presenter, dc, y, x_first, count, row); break;
    case 16: ConvertRow16(presenter, dc, y, x_first, count, row); break;
    case 24: ConvertRow24(presenter, dc, y, x_first, count, row); break;
    case 32: ConvertRow32(presenter, dc, y, x_first, count, row); break;
    // Other depths, such as 8-bit palette screens, draw nothing.
    default: break;
    }
}

/*
 * Plays the user for a modal dialog: the test's own thread sits in the modal call while a second
 * thread finds the dialog, works it and waits for it to close. The two threads share the dialog's
 * window handle and a flag saying that the modal call has returned. Window searches and mouse
 * moves rest on one polling wait with a deadline. The remaining helpers send commands, force
 * painting, copy a client area into pixels and compare colours at the screen's depth.
 */
#include "support/dialog_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

// The condition is tested before the clock, so it runs at least once even with a timeout of 0, and
// once more after the last sleep.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeout_ms)
{
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    for (;;) {
        if (condition()) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(5);
    }
}

struct DialogSearch {
    const char* caption;
    HWND found;
};

static BOOL CALLBACK MatchDialog(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<DialogSearch*>(context);
    char class_name[16] = {};
    GetClassNameA(window, class_name, sizeof class_name);
    // "#32770" is the system's window class for dialogs. Class and visibility are tested first
    // because WindowText sends a message that waits for the window's thread to answer.
    if (strcmp(class_name, "#32770") == 0 && IsWindowVisible(window) &&
        WindowText(window) == search->caption) {
        search->found = window;
        // FALSE ends the enumeration, so the first match is kept.
        return FALSE;
    }
    return TRUE;
}

HWND FindThreadDialog(DWORD thread_id, const char* caption)
{
    DialogSearch search = {caption, nullptr};
    EnumThreadWindows(thread_id, MatchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForDialog(DWORD thread_id, const char* caption, DWORD timeout_ms)
{
    HWND dialog = nullptr;
    WaitUntil([&] { return (dialog = FindThreadDialog(thread_id, caption)) != nullptr; }, timeout_ms);
    return dialog;
}

int RunWithDialog(const char* caption, const std::function<int()>& modal,
                  const std::function<void(HWND dialog)>& drive)
{
    // Taken here because inside the lambda the same call would give the driver thread's id.
    const DWORD modal_thread = GetCurrentThreadId();
    volatile LONG modal_done = 0;
    std::thread driver([&] {
        HWND dialog = nullptr;
        // The flag ends this wait early when the modal call returns without having shown the
        // dialog.
        WaitUntil([&] {
            dialog = FindThreadDialog(modal_thread, caption);
            return dialog != nullptr || modal_done != 0;
        });
        if (!dialog) {
            ADD_FAILURE() << "no dialog \"" << caption << "\" appeared";
            return;
        }
        drive(dialog);
        // Closing takes a while under Wine without a window manager.
        if (!WaitUntil([&] { return !IsWindow(dialog) || modal_done != 0; })) {
            ADD_FAILURE() << "the dialog was still open after the test; cancelled";
            // Posted, not sent, so the driver can finish without waiting for the dialog's thread
            // to handle it.
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        }
    });
    const int result = modal();
    // Must come before the join, since the driver may still be waiting for this flag.
    InterlockedExchange(const_cast<LONG*>(&modal_done), 1);
    driver.join();
    return result;
}

// Text beyond 511 characters is cut off.
std::string WindowText(HWND window)
{
    char text[512] = {};
    // WM_GETTEXT works across threads and for every kind of control.
    SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

void SendCommand(HWND dialog, int control_id, int notification)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(control_id, notification),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, control_id)));
}

void PaintNow(HWND window)
{
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // A round trip through the window's thread: whatever paint was queued has run.
    SendMessageA(window, WM_NULL, 0, 0);
}

// A client area without width or height gives a capture with no pixels.
PixelCapture CaptureClient(HWND window)
{
    PixelCapture capture;
    RECT client;
    GetClientRect(window, &client);
    capture.width = client.right;
    capture.height = client.bottom;
    if (capture.width <= 0 || capture.height <= 0) return capture;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = capture.width;
    // A negative height stores the top row first, so pixel x, y lands at index y * width + x.
    info.bmiHeader.biHeight = -capture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC window_dc = GetDC(window);
    HBITMAP bitmap = CreateDIBSection(window_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory_dc = CreateCompatibleDC(window_dc);
    HGDIOBJ previous = SelectObject(memory_dc, bitmap);
    BitBlt(memory_dc, 0, 0, capture.width, capture.height, window_dc, 0, 0, SRCCOPY);
    // GDI may batch its calls; the copy has to be finished before the bits are read directly.
    GdiFlush();
    const auto* pixels = static_cast<const uint8_t*>(bits);
    capture.pixels.resize(static_cast<size_t>(capture.width) * capture.height);
    for (size_t i = 0; i < capture.pixels.size(); ++i)
        capture.pixels[i] = RGB(pixels[4 * i + 2], pixels[4 * i + 1], pixels[4 * i]);
    // A bitmap cannot be deleted properly while it is selected into a device context.
    SelectObject(memory_dc, previous);
    DeleteDC(memory_dc);
    DeleteObject(bitmap);
    ReleaseDC(window, window_dc);
    return capture;
}

int ScreenBitsPerPixel()
{
    // Asked once: the screen of a test run does not change.
    static const int bits = [] {
        HDC screen = GetDC(nullptr);
        int found = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
        ReleaseDC(nullptr, screen);
        return found;
    }();
    return bits;
}

bool SameOnScreen(COLORREF a, COLORREF b)
{
    // At 16 bits or fewer the low three bits of each component are ignored: 200 and 207 both
    // become 25 and match, 208 becomes 26 and does not.
    const int shift = ScreenBitsPerPixel() <= 16 ? 3 : 0;
    return (GetRValue(a) >> shift) == (GetRValue(b) >> shift) &&
           (GetGValue(a) >> shift) == (GetGValue(b) >> shift) &&
           (GetBValue(a) >> shift) == (GetBValue(b) >> shift);
}

static void SendMouse(DWORD flags, LONG dx = 0, LONG dy = 0)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

void MouseMoveTo(HWND window, int32_t x, int32_t y)
{
    POINT point = {x, y};
    ClientToScreen(window, &point);
    // Absolute coordinates run from 0 to 65535 across the primary screen.
    const LONG dx = MulDiv(point.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    // Dividing by the size less one puts the last pixel at the end of the range: on a screen 768
    // high, y 767 gives 65535.
    const LONG dy = MulDiv(point.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, dx, dy);
    // Injected input is handled asynchronously, and button events carry no position, so the cursor
    // should have arrived before a press. After two seconds the wait ends without reporting a
    // failure.
    WaitUntil([&] {
        POINT now;
        GetCursorPos(&now);
        return now.x == point.x && now.y == point.y;
    }, 2000);
}

void MouseLeftDown() { SendMouse(MOUSEEVENTF_LEFTDOWN); }
void MouseLeftUp() { SendMouse(MOUSEEVENTF_LEFTUP); }

// Driving a modal dialog from a second thread while the thread that opened it
// sits in the dialog's modal loop: finding it, sending it messages, reading
// its controls and pixels back, and pressing the mouse on it. Every wait is a
// bounded poll.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The longest any wait for a state of the dialog lasts.
constexpr DWORD kDialogWaitMs = 10000;

// Polls condition every few milliseconds until it holds or timeout_ms pass;
// gives whether it held.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeout_ms = kDialogWaitMs);

// A visible dialog (class "#32770") of thread `thread_id` with that caption;
// null when there is none.
HWND FindThreadDialog(DWORD thread_id, const char* caption);
// Waits for it to appear, visible.
HWND WaitForDialog(DWORD thread_id, const char* caption, DWORD timeout_ms = kDialogWaitMs);

// Runs `modal` on this thread (it opens a dialog captioned `caption` and
// returns when the dialog has closed) and `drive` on a second thread once the
// dialog has appeared. When drive returns and the dialog is still open, it is
// cancelled, so a failing drive never hangs the test; the failure is recorded.
// Gives what modal returned. drive is not called when no dialog appears.
int RunWithDialog(const char* caption, const std::function<int()>& modal,
                  const std::function<void(HWND dialog)>& drive);

// The window's text.
std::string WindowText(HWND window);
// Sends WM_COMMAND for a control of the dialog, as its notification would.
void SendCommand(HWND dialog, int control_id, int notification = BN_CLICKED);
// Paints the window and its children now, and returns once they have painted.
void PaintNow(HWND window);

// The pixels of a window's client area, read back through its device context.
struct PixelCapture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<COLORREF> pixels;  // rows top to bottom
    COLORREF At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
PixelCapture CaptureClient(HWND window);

// Colours as the screen keeps them: at 16 bits per pixel only the top 5 bits
// of each channel are compared, at more bits all 8.
bool SameOnScreen(COLORREF a, COLORREF b);
// Bits per pixel of the screen.
int ScreenBitsPerPixel();

// Mouse input as the user gives it: the cursor moved to a point of window's
// client area, the left button pressed, moved with, released.
void MouseMoveTo(HWND window, int32_t x, int32_t y);
void MouseLeftDown();
void MouseLeftUp();

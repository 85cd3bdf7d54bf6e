/*
 * Shows a run's progress as a text bar on stderr, fed by window messages. CreateProgressWindow
 * resets the shared state and makes a message-only window; its procedure hands each
 * kProgressMessage to the drawing functions, which skip repeats and stop after the final one.
 * ProgressFinished reads the same state. Separately, a short thread calls GetDesktopWindow, and
 * EndDesktopStart waits for it.
 */
#include "host/progress.h"

#include "host/report.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

struct ProgressState {
    int shown_percent;  // -1 before the first message
    int finished;
};

static ProgressState progress = {-1, 0};

constexpr int kBarWidth = 40;
constexpr char kProgressClassName[] = "zqhost_progress";

// Redraws the bar in place; a line break follows once the run is over.
static void DrawBar(int percent, int final)
{
    char bar[kBarWidth + 1];
    // Integer division rounds down: 37 percent gives 37 * 40 / 100 = 14 '#' and 26 '.'.
    int filled = percent * kBarWidth / 100;  // 0..kBarWidth for 0..100
    memset(bar, '#', static_cast<size_t>(filled));
    memset(bar + filled, '.', static_cast<size_t>(kBarWidth - filled));
    bar[kBarWidth] = '\0';
    fprintf(stderr, "\r[%s] %3d%%%s", bar, percent, final ? "\n" : "");
    fflush(stderr);
}

static void ShowPercent(LPARAM value)
{
    if (progress.finished) return;
    int percent = value < 0 ? 0 : value > 100 ? 100 : static_cast<int>(value);
    // Clamping comes first, so 100 followed by 250 counts as a repeat and draws nothing.
    if (percent == progress.shown_percent) return;
    progress.shown_percent = percent;
    DrawBar(percent, 0);
}

static void ShowFinished()
{
    if (progress.finished) return;
    // Set before the last draw; a late percentage would otherwise start a new bar below the
    // finished line.
    progress.finished = 1;
    progress.shown_percent = 100;
    DrawBar(100, 1);
}

static LRESULT CALLBACK ProgressWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == kProgressMessage) {
        if (wparam == kProgressRunning) ShowPercent(lparam);
        if (wparam == kProgressDone) ShowFinished();
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

static DWORD WINAPI StartDesktop(LPVOID)
{
    GetDesktopWindow();
    return 0;
}

// The handle returned belongs to the caller until EndDesktopStart closes it; null means that no
// thread started.
void* BeginDesktopStart() { return CreateThread(nullptr, 0, StartDesktop, nullptr, 0, nullptr); }

void EndDesktopStart(void* thread)
{
    if (!thread) return;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

void* CreateProgressWindow()
{
    progress.shown_percent = -1;
    progress.finished = 0;
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = ProgressWindowProc;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = kProgressClassName;
    // The class stays registered after the window is destroyed, so a second call finds it there
    // and goes on.
    if (!RegisterClassA(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        ReportError("cannot register the progress window: %s.", DescribeSystemError(GetLastError()));
        return nullptr;
    }
    HWND window = CreateWindowExA(0, kProgressClassName, "zqhost", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!window)
        ReportError("cannot create the progress window: %s.", DescribeSystemError(GetLastError()));
    return window;
}

void DestroyProgressWindow(void* window)
{
    if (window) DestroyWindow(static_cast<HWND>(window));
}

int ProgressFinished() { return progress.finished; }

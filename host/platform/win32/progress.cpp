/*
 * Passes progress messages on to ShowProgress by way of a message-only window, and lets the
 * desktop be started on a side thread. The window class is registered by the first
 * CreateProgressWindow. Windows runs the window procedure on the thread that created the window,
 * and only that thread can destroy it. The handle from BeginDesktopStart goes to EndDesktopStart,
 * which waits for the thread and closes it.
 */
#include "host/platform/progress.h"

#include "host/base/report.h"
#include "host/platform/system_error.h"
#include "host/rows/progress_bar.h"

#include <windows.h>

#include <mutex>

constexpr char kProgressClassName[] = "zqhost_progress";

static LRESULT CALLBACK ProgressWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == kProgressMessage) {
        ShowProgress(static_cast<uintptr_t>(wparam), static_cast<intptr_t>(lparam));
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

static DWORD WINAPI StartDesktop(LPVOID)
{
    // The result is not used; the call alone matters, and the caller goes on with other work
    // meanwhile.
    GetDesktopWindow();
    return 0;
}

// Null when the thread cannot be created, which EndDesktopStart accepts.
void* BeginDesktopStart() { return CreateThread(nullptr, 0, StartDesktop, nullptr, 0, nullptr); }

void EndDesktopStart(void* thread)
{
    if (!thread) return;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

// Registered once for the process, before any window of it is made: files
// on several threads at once make their windows side by side.
static DWORD RegisterProgressClass()
{
    static std::once_flag registered;
    // Static like the flag: later calls skip the registration and return the outcome of the first.
    static DWORD error = ERROR_SUCCESS;
    std::call_once(registered, [] {
        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = ProgressWindowProc;
        window_class.hInstance = GetModuleHandleA(nullptr);
        window_class.lpszClassName = kProgressClassName;
        if (!RegisterClassA(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) error = GetLastError();
    });
    return error;
}

void* CreateProgressWindow()
{
    DWORD error = RegisterProgressClass();
    if (error != ERROR_SUCCESS) {
        ReportError("cannot register the progress window: %s.", DescribeSystemError(error));
        return nullptr;
    }
    // HWND_MESSAGE as the parent makes a window that is never shown and gets no broadcasts, so its
    // place and size can be 0.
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

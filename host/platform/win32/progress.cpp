#include "host/platform/progress.h"

#include "host/base/report.h"
#include "host/platform/system_error.h"
#include "host/rows/progress_bar.h"

#include <windows.h>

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
    GetDesktopWindow();
    return 0;
}

void* BeginDesktopStart() { return CreateThread(nullptr, 0, StartDesktop, nullptr, 0, nullptr); }

void EndDesktopStart(void* thread)
{
    if (!thread) return;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

void* CreateProgressWindow()
{
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = ProgressWindowProc;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = kProgressClassName;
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

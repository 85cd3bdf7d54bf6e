/*
 * Runs the plug-in's options procedure over a plain window made to be its parent, then destroys
 * that window. What the procedure returns goes out through result, while the return value tells
 * only whether the parent could be made.
 */
#include "host/platform/options_dialog.h"

#include "host/base/report.h"

#include <windows.h>

constexpr char kParentClassName[] = "zqhost_options_parent";

static HWND CreateParentWindow()
{
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = DefWindowProcA;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // Windows takes a system colour as a brush in the form of its index plus one.
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    window_class.lpszClassName = kParentClassName;
    // The class outlives the window, so a second call finds it registered and goes on with it.
    if (!RegisterClassA(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
    HWND window = CreateWindowExA(0, kParentClassName, "zqhost", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 640, 480, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (!window) return nullptr;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    return window;
}

int ShowOptionsDialog(FilterOptionProc options, const char* settings_dir, int* result)
{
    HWND parent = CreateParentWindow();
    if (!parent) {
        // Under Wine this is where a missing X display shows.
        ReportError("cannot create a window for the options dialog (is a display available?).");
        return 0;
    }
    *result = options(parent, settings_dir);
    DestroyWindow(parent);
    return 1;
}

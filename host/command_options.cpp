// zqhost options: the plug-in's set-up dialog over a window of the host's own.
#include "host/commands.h"
#include "host/exit_codes.h"
#include "host/folders.h"
#include "host/plugin_loader.h"
#include "host/report.h"

#include <windows.h>

#include <cstring>

// Loads the plug-in, takes its FilterOption export and calls it with a parent window made here and
// the settings folder. Each step runs only if the one before succeeded, and every failure after
// loading unloads the plug-in before returning its own exit status. The window is made last, so
// earlier failures never flash one on screen.
constexpr char kParentClassName[] = "zqhost_options_parent";

static HWND CreateParentWindow()
{
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = DefWindowProcA;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // Windows takes a system colour index plus one in place of a brush handle.
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    window_class.lpszClassName = kParentClassName;
    // A class left registered by an earlier call in this process is reused, not counted as a
    // failure.
    if (!RegisterClassA(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
    HWND window = CreateWindowExA(0, kParentClassName, "zqhost", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 640, 480, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (!window) return nullptr;
    ShowWindow(window, SW_SHOWNORMAL);
    // Paints at once, since no message loop runs here to deliver the first WM_PAINT.
    UpdateWindow(window);
    return window;
}

int RunOptions(const HostCommandLine& line)
{
    char plugin_path[kPathSize];
    char settings_dir[kPathSize];
    HostPlugin plugin;
    if (!ResolvePluginPath(line.plugin, plugin_path)) return kExitPluginMissing;
    if (!LoadHostPlugin(plugin_path, &plugin)) return kExitPluginMissing;
    // The pointer leads into the loaded module, so the call must come before the unload.
    auto options = reinterpret_cast<FilterOptionProc>(FindPluginExport(plugin, "FilterOption"));
    if (!options) {
        UnloadHostPlugin(&plugin);
        return kExitExportMissing;
    }
    // The dialog saves into the folder on OK, so it must exist.
    if (!ResolveSettingsDir(line.settings, 1, settings_dir)) {
        UnloadHostPlugin(&plugin);
        return kExitSettings;
    }
    HWND parent = CreateParentWindow();
    if (!parent) {
        // Under Wine this is where a missing X display shows.
        ReportError("cannot create a window for the options dialog (is a display available?).");
        UnloadHostPlugin(&plugin);
        return kExitFailure;
    }
    int result = options(parent, settings_dir);
    DestroyWindow(parent);
    UnloadHostPlugin(&plugin);
    // Zero from the plug-in is read as having no patterns to offer.
    if (!result) {
        int folder_length = static_cast<int>(FolderLengthOf(plugin.path));
        ReportError("the plug-in found no pattern files: put *.bmp files in %.*s%s beside it.",
                    folder_length, plugin.path, kPatternFolder);
        return kExitNoPatterns;
    }
    return kExitOk;
}

// paint_timing [RUNS]: how long the options dialog's pattern preview and the
// colour picker's disc take to paint on this display. Both controls are laid
// out by the plug-in's own dialog templates (read from ZQ_MESH.dll beside this
// program, not run), and painted by the plug-in's code, RUNS times each (30
// by default), each paint followed by the message handling that shows it;
// prints the median, the least and the most.
#include "colorsel/picker_ui.h"
#include "options/options_dialog.h"
#include "plugin/module.h"
#include "plugin/settings.h"
#include "resource_ids.h"
#include "screen/presenter.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The templates' controls without the plug-in's dialog procedures: nothing is
// painted but what is timed.
INT_PTR CALLBACK QuietDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

HWND DialogFromTemplate(HMODULE plugin, const char* name)
{
    HRSRC found = FindResourceA(plugin, name, reinterpret_cast<LPCSTR>(RT_DIALOG));
    HGLOBAL loaded = found ? LoadResource(plugin, found) : nullptr;
    const void* dialog_template = loaded ? LockResource(loaded) : nullptr;
    if (!dialog_template) return nullptr;
    return CreateDialogIndirectParamA(GetModuleHandleA(nullptr), static_cast<LPCDLGTEMPLATEA>(dialog_template),
                                      nullptr, QuietDialogProc, 0);
}

// Hands out what the windows were sent meanwhile; under Wine this is also
// where what was drawn goes to the display.
void HandleMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    GdiFlush();
}

double Seconds()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

template <typename Paint>
void Report(const char* what, HWND control, int runs, Paint paint)
{
    RECT client = {};
    GetClientRect(control, &client);
    // One paint first: the first also pays for loading code and fonts.
    paint();
    HandleMessages();
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        double start = Seconds();
        paint();
        HandleMessages();
        ms.push_back((Seconds() - start) * 1e3);
    }
    std::sort(ms.begin(), ms.end());
    double median = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
    printf("%-34s %4ld x %-4ld %8.3f %8.3f %8.3f\n", what, client.right, client.bottom, median, ms.front(),
           ms.back());
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = argc > 1 ? atoi(argv[1]) : 30;
    if (runs < 1) runs = 1;

    // The patterns lie in zq_mesh\ beside this program, as beside the plug-in.
    char program[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 1;
    char* last_backslash = strrchr(program, '\\');
    if (!last_backslash) return 1;
    last_backslash[1] = '\0';
    if (!BuildPath(module_dir, program, "")) return 1;
    char plugin_path[kPathSize];
    if (!BuildPath(plugin_path, program, "ZQ_MESH.dll")) return 1;
    HMODULE plugin = LoadLibraryExA(plugin_path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!plugin) {
        fprintf(stderr, "paint_timing: cannot load %s\n", plugin_path);
        return 1;
    }

    strcpy(mesh_settings.pattern_name, "mesh1.bmp");
    mesh_settings.red = 200;
    mesh_settings.green = 40;
    mesh_settings.blue = 0;

    HWND options = DialogFromTemplate(plugin, "ZQ_MESH");
    HWND picker = DialogFromTemplate(plugin, "COLORSELDLG");
    if (!options || !picker) {
        fprintf(stderr, "paint_timing: the dialog templates cannot be made\n");
        return 1;
    }
    // Side by side, so that neither covers the other's picture.
    RECT options_frame = {};
    GetWindowRect(options, &options_frame);
    SetWindowPos(options, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetWindowPos(picker, nullptr, options_frame.right - options_frame.left + 8, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    UpdateWindow(options);
    UpdateWindow(picker);
    HandleMessages();
    HDC screen = GetDC(nullptr);
    int depth = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);

    printf("\nPainting at screen depth %d, milliseconds over %d paints\n", depth, runs);
    printf("%-34s %11s %8s %8s %8s\n", "picture", "pixels", "median", "least", "most");

    PresenterAcquire(options_presenter, options);
    HWND preview = GetDlgItem(options, IDC_OPTIONS_PREVIEW);
    Report("options preview (mesh1.bmp)", preview, runs, [&] {
        DRAWITEMSTRUCT item = {};
        item.CtlType = ODT_BUTTON;
        item.CtlID = IDC_OPTIONS_PREVIEW;
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = preview;
        item.hDC = GetDC(preview);
        GetClientRect(preview, &item.rcItem);
        DrawOptionsItem(options, &item);
        ReleaseDC(preview, item.hDC);
    });
    PresenterRelease(options_presenter);

    PresenterAcquire(picker_presenter, picker);
    Report("colour picker disc", GetDlgItem(picker, IDC_PICKER_DISC), runs, [&] { PaintDisc(picker); });
    PresenterRelease(picker_presenter);

    DestroyWindow(picker);
    DestroyWindow(options);
    FreeLibrary(plugin);
    return 0;
}

// Screenshot of the colour picker as the plug-in shows it: FilterOption runs
// on this thread, a second thread clicks the options dialog's colour button,
// waits for the picker to paint, copies its client area into a bitmap file
// and closes both dialogs again.
//
//   picker_shot PLUGIN.dll SETTINGS_DIR\ OUT.bmp
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// Photographs a dialog that blocks the thread which opened it, so the work is split over two
// threads. The main thread stays inside the plug-in's call while Drive finds that thread's windows
// by caption, posts the clicks and saves the picture. The statics are the only link between them:
// path and thread id are set before Drive starts, and its result is read after the wait for it.
const char* output_path = nullptr;
DWORD dialog_thread = 0;
int saved = 0;

struct Search {
    const char* caption;
    HWND found;
};

// Returning FALSE ends the enumeration, so the first visible window with exactly this caption is
// kept.
BOOL CALLBACK MatchCaption(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<Search*>(context);
    char text[64] = {};
    GetWindowTextA(window, text, sizeof text);
    if (IsWindowVisible(window) && strcmp(text, search->caption) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Polls with 10 ms pauses, so it gives up with null after 1000 tries, at least ten seconds.
HWND WaitForDialog(const char* caption)
{
    for (int tries = 0; tries < 1000; ++tries) {
        Search search = {caption, nullptr};
        EnumThreadWindows(dialog_thread, MatchCaption, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        Sleep(10);
    }
    return nullptr;
}

int SaveClientArea(HWND window, const char* path)
{
    RECT client;
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    const int width = client.right, height = client.bottom;
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = width;
    // A negative height makes the rows run top down, in the DIB section and in the file, which
    // gets the same header.
    header.biHeight = -height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    // GDI may still hold the BitBlt in its batch; bits is read directly below, so the batch must
    // be carried out first.
    GdiFlush();
    // Rows are padded to a multiple of four bytes: width 5 gives 15, plus 3 is 18, rounded down to
    // 16.
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    BITMAPFILEHEADER file_header = {0x4D42, 14 + 40 + stride * height, 0, 0, 14 + 40};
    FILE* out = fopen(path, "wb");
    int ok = out && fwrite(&file_header, 14, 1, out) == 1 && fwrite(&header, 40, 1, out) == 1 &&
             fwrite(bits, stride * height, 1, out) == 1;
    // fclose comes first in the expression so that the file is closed even after a failed write; a
    // failing close also counts as failure.
    if (out) ok = fclose(out) == 0 && ok;
    // The bitmap must be out of the device context before it can be deleted.
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
    return ok;
}

DWORD WINAPI Drive(LPVOID)
{
    HWND options = WaitForDialog("Muster");
    if (!options) return 1;
    // Posted, not sent: a send would return only after the click's handler had finished.
    PostMessageA(options, WM_COMMAND, MAKEWPARAM(100, BN_CLICKED), 0);
    HWND picker = WaitForDialog("Farbauswahl");
    if (picker) {
        // A repaint that has run completely, then a moment for the display.
        RedrawWindow(picker, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        SendMessageA(picker, WM_NULL, 0, 0);
        Sleep(300);
        saved = SaveClientArea(picker, output_path);
        PostMessageA(picker, WM_COMMAND, IDCANCEL, 0);
    }
    // Reached without a picker too, so that the options dialog closes and main's call can return.
    PostMessageA(options, WM_COMMAND, IDCANCEL, 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: picker_shot PLUGIN.dll SETTINGS_DIR\\ OUT.bmp\n");
        return 2;
    }
    output_path = argv[3];
    HMODULE plugin = LoadLibraryA(argv[1]);
    using OptionProc = int(__cdecl*)(HWND, const char*);
    auto option = plugin ? reinterpret_cast<OptionProc>(reinterpret_cast<void*>(GetProcAddress(plugin, "FilterOption")))
                         : nullptr;
    if (!option) {
        fprintf(stderr, "picker_shot: no FilterOption in %s\n", argv[1]);
        return 1;
    }
    dialog_thread = GetCurrentThreadId();
    HANDLE driver = CreateThread(nullptr, 0, Drive, nullptr, 0, nullptr);
    option(nullptr, argv[2]);
    WaitForSingleObject(driver, 10000);
    if (!saved) {
        fprintf(stderr, "picker_shot: the picker did not appear or could not be saved\n");
        return 1;
    }
    return 0;
}

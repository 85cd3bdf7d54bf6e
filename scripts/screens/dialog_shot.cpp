// Screenshot of one of the plug-in's dialogs as a host shows it. FilterOption
// runs on this thread; a second thread waits for the options dialog ("options"),
// or clicks its colour button and waits for the colour picker ("picker"), has
// the dialog paint completely, waits until what the screen shows has settled,
// copies the whole window (frame included) into a bitmap file and cancels the
// dialogs again.
//
//   dialog_shot options|picker PLUGIN.dll SETTINGS_DIR\ OUT.bmp
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char* output_path = nullptr;
int shoot_picker = 0;
DWORD dialog_thread = 0;
int saved = 0;

struct Search {
    const char* caption;
    HWND found;
};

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

BITMAPINFOHEADER HeaderFor(int width, int height)
{
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = -height;  // rows top down
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    return header;
}

// The window's rectangle as the screen shows it, 24 bits a pixel, rows top down.
std::vector<BYTE> CaptureWindow(HWND window, int& width, int& height)
{
    RECT frame;
    GetWindowRect(window, &frame);
    width = frame.right - frame.left;
    height = frame.bottom - frame.top;
    BITMAPINFOHEADER header = HeaderFor(width, height);
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                      &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
    GdiFlush();
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    std::vector<BYTE> pixels(static_cast<const BYTE*>(bits), static_cast<const BYTE*>(bits) + stride * height);
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
    return pixels;
}

int SaveBitmap(const char* path, const std::vector<BYTE>& pixels, int width, int height)
{
    BITMAPINFOHEADER header = HeaderFor(width, height);
    BITMAPFILEHEADER file_header = {0x4D42, static_cast<DWORD>(14 + 40 + pixels.size()), 0, 0, 14 + 40};
    FILE* out = fopen(path, "wb");
    int ok = out && fwrite(&file_header, 14, 1, out) == 1 && fwrite(&header, 40, 1, out) == 1 &&
             fwrite(pixels.data(), pixels.size(), 1, out) == 1;
    if (out) ok = fclose(out) == 0 && ok;
    return ok;
}

int Shoot(HWND dialog)
{
    // A repaint that has run completely on the dialog's thread.
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    SendMessageA(dialog, WM_NULL, 0, 0);
    // The display may show it a little later: wait until two captures agree.
    int width = 0, height = 0;
    std::vector<BYTE> last = CaptureWindow(dialog, width, height);
    for (int tries = 0; tries < 100; ++tries) {
        Sleep(50);
        std::vector<BYTE> now = CaptureWindow(dialog, width, height);
        if (now == last) break;
        last = now;
    }
    return SaveBitmap(output_path, last, width, height);
}

DWORD WINAPI Drive(LPVOID)
{
    HWND options = WaitForDialog("Muster");
    if (!options) return 1;
    if (!shoot_picker) {
        saved = Shoot(options);
    } else {
        PostMessageA(options, WM_COMMAND, MAKEWPARAM(100, BN_CLICKED), 0);  // "&Farbe..."
        HWND picker = WaitForDialog("Farbauswahl");
        if (picker) {
            saved = Shoot(picker);
            PostMessageA(picker, WM_COMMAND, IDCANCEL, 0);
        }
    }
    PostMessageA(options, WM_COMMAND, IDCANCEL, 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5 || (strcmp(argv[1], "options") && strcmp(argv[1], "picker"))) {
        fprintf(stderr, "usage: dialog_shot options|picker PLUGIN.dll SETTINGS_DIR\\ OUT.bmp\n");
        return 2;
    }
    shoot_picker = strcmp(argv[1], "picker") == 0;
    output_path = argv[4];
    HMODULE plugin = LoadLibraryA(argv[2]);
    using OptionProc = int(__cdecl*)(HWND, const char*);
    auto option = plugin ? reinterpret_cast<OptionProc>(reinterpret_cast<void*>(GetProcAddress(plugin, "FilterOption")))
                         : nullptr;
    if (!option) {
        fprintf(stderr, "dialog_shot: no FilterOption in %s\n", argv[2]);
        return 1;
    }
    dialog_thread = GetCurrentThreadId();
    HANDLE driver = CreateThread(nullptr, 0, Drive, nullptr, 0, nullptr);
    const int result = option(nullptr, argv[3]);
    WaitForSingleObject(driver, 20000);
    if (result != 1 || !saved) {
        fprintf(stderr, "dialog_shot: the %s dialog did not appear or could not be saved\n", argv[1]);
        return 1;
    }
    return 0;
}

#include "options/options_dialog.h"

#include "colorsel/picker.h"
#include "options/preview.h"
#include "pattern/library.h"
#include "plugin/module.h"
#include "plugin/pattern_folder.h"
#include "plugin/settings.h"
#include "resources/resource_ids.h"
#include "screen/draw.h"
#include "screen/presenter.h"

#include <cstring>

// The list shows the names in the order they were found: appending by index
// does not sort, even with the list's sort style. List index i is name i.
static void FillPatternList(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_OPTIONS_PATTERN_LIST);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (int32_t i = 0; i < pattern_library.count; ++i) {
        const char* name = pattern_library.name_table[i];
        SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(name));
        // Exact, case-sensitive match; the settings' name field may lack a NUL.
        if (strncmp(name, mesh_settings.pattern_name, sizeof(mesh_settings.pattern_name)) == 0)
            pattern_library.selected_index = i;
    }
    // Without a match this is the index an earlier dialog left.
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(pattern_library.selected_index), 0);
}

static void OnInitDialog(HWND dialog)
{
    CenterWindow(dialog);
    FillPatternList(dialog);
}

// The colour button: afterwards the swatch and the preview are repainted,
// whether or not a colour was chosen.
static void OnColorButton(HWND dialog)
{
    int32_t red = mesh_settings.red;
    int32_t green = mesh_settings.green;
    int32_t blue = mesh_settings.blue;
    if (PickColor(dialog, static_cast<HINSTANCE>(module_instance), remembered_settings_dir, &red, &green, &blue)) {
        mesh_settings.red = red;
        mesh_settings.green = green;
        mesh_settings.blue = blue;
    }
    RefreshControl(GetDlgItem(dialog, IDC_OPTIONS_SWATCH));
    RefreshControl(GetDlgItem(dialog, IDC_OPTIONS_PREVIEW));
}

static void OnPatternListChange(HWND dialog)
{
    LRESULT index = SendDlgItemMessageA(dialog, IDC_OPTIONS_PATTERN_LIST, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR || index < 0 || index >= pattern_library.count) return;
    pattern_library.selected_index = static_cast<int32_t>(index);
    const char* name = pattern_library.name_table[index];
    memcpy(mesh_settings.pattern_name, name, strlen(name) + 1);  // a slot holds at most 255 + NUL
    RefreshControl(GetDlgItem(dialog, IDC_OPTIONS_PREVIEW));
}

static void OnCommand(HWND dialog, WPARAM wparam)
{
    switch (LOWORD(wparam)) {
    case IDOK: EndDialog(dialog, 1); break;
    case IDCANCEL: EndDialog(dialog, 0); break;
    case IDC_OPTIONS_COLOR_BUTTON: OnColorButton(dialog); break;
    case IDC_OPTIONS_PATTERN_LIST:
        if (HIWORD(wparam) == LBN_SELCHANGE) OnPatternListChange(dialog);
        break;
    default: break;
    }
}

INT_PTR CALLBACK OptionsDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog); break;
    case WM_COMMAND: OnCommand(dialog, wparam); break;
    case WM_SYSCOMMAND:
        if (LOWORD(wparam) == SC_CLOSE) EndDialog(dialog, 0);
        break;
    case WM_DRAWITEM: DrawOptionsItem(dialog, reinterpret_cast<const DRAWITEMSTRUCT*>(lparam)); break;
    default: break;
    }
    return 0;
}

static COLORREF FillColour()
{
    return RGB(mesh_settings.red & 0xFF, mesh_settings.green & 0xFF, mesh_settings.blue & 0xFF);
}

void DrawOptionsItem(HWND, const DRAWITEMSTRUCT* item)
{
    const int32_t width = item->rcItem.right - item->rcItem.left;
    const int32_t height = item->rcItem.bottom - item->rcItem.top;
    // While the button is held down its picture moves 2 pixels right and down.
    const int32_t offset = (item->itemState & ODS_SELECTED) ? 2 : 0;
    HDC dc = item->hDC;
    // Leaves out the last column and row of the control.
    FillColorRect(dc, 0, 0, width - 1, height - 1, RGB(0, 0, 0));
    switch (item->CtlID) {
    case IDC_OPTIONS_SWATCH:
        FillRaisedRect(dc, offset, offset, offset + width - 1, offset + height - 1, FillColour());
        break;
    case IDC_OPTIONS_PREVIEW: DrawPatternPreview(dc, offset, offset, width, height); break;
    default: break;
    }
}

extern "C" int ZQ_MESH_CDECL FilterOption(void* host_window, const char* settings_dir)
{
    HWND parent = static_cast<HWND>(host_window);
    char pattern_folder[kPathSize];
    PatternFolderPath(pattern_folder, "");
    if (!BuildPatternLibrary(pattern_folder)) return 0;
    LoadSettings(settings_dir);
    PresenterAcquire(options_presenter, parent);
    // The picker keeps its custom colours there; a folder too long for the
    // buffer is forgotten rather than cut short.
    BuildPath(remembered_settings_dir, settings_dir, "");
    INT_PTR result = DialogBoxParamA(static_cast<HINSTANCE>(module_instance), "zq_mesh", parent,
                                     OptionsDialogProc, 0);
    // OK gives 1, Cancel and the close box 0; -1 (no dialog) saves the
    // settings as they were read.
    if (result != 0) SaveSettings(settings_dir);
    PresenterRelease(options_presenter);
    FreePatternLibrary();
    return 1;
}

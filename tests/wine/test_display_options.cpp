// The pattern options dialog driven as a user would, from a second thread
// while FilterOption's modal loop runs: the template, the list, the highlight,
// saving, the swatch and the preview's pixels.
#include "plugin/settings.h"
#include "resources/resource_ids.h"
#include "support/dialog_driver.h"
#include "support/dialog_patterns.h"
#include "support/options_fixture.h"
#include "support/plugin.h"
#include "tests/kit/ink_rule.h"
#include "tests/kit/settings_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

// 24-bit patterns are written as 0xRRGGBB; ink is any colour with blue 0.
const uint32_t kInk = 0x000000;
const uint32_t kPaper = 0xFFFFFF;

// A w x h 24-bit pattern whose pixel (x, y) is ink where ink(x, y) holds.
std::vector<uint8_t> Pattern24(int32_t w, int32_t h, bool (*ink)(int32_t, int32_t))
{
    return MakePatternBmp(w, h, 24, {}, [ink](int32_t x, int32_t y) { return ink(x, y) ? kInk : kPaper; });
}

std::vector<uint8_t> Dot()
{
    return Pattern24(2, 2, [](int32_t x, int32_t y) { return x == 0 && y == 0; });
}

HWND Control(HWND dialog, int id) { return GetDlgItem(dialog, id); }

LRESULT ListMessage(HWND dialog, UINT message, WPARAM wparam = 0, LPARAM lparam = 0)
{
    return SendMessageA(Control(dialog, IDC_OPTIONS_PATTERN_LIST), message, wparam, lparam);
}

std::vector<std::string> ListEntries(HWND dialog)
{
    std::vector<std::string> entries;
    const LRESULT count = ListMessage(dialog, LB_GETCOUNT);
    for (LRESULT i = 0; i < count; ++i) {
        char text[300] = {};
        ListMessage(dialog, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        entries.emplace_back(text);
    }
    return entries;
}

// Chooses list entry index as a click would: the selection, then the notification.
void ChooseEntry(HWND dialog, int index)
{
    ListMessage(dialog, LB_SETCURSEL, static_cast<WPARAM>(index));
    SendCommand(dialog, IDC_OPTIONS_PATTERN_LIST, LBN_SELCHANGE);
}

// The suite's name for the shared options-dialog fixture.
class OptionsDialog : public OptionsTest {};

// Counts the windows this thread creates while it is installed.
int created_windows = 0;
LRESULT CALLBACK CountCreations(int code, WPARAM wparam, LPARAM lparam)
{
    if (code == HCBT_CREATEWND) ++created_windows;
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

TEST_F(OptionsDialog, NoPatternFileGivesZeroWithoutAWindowOrARead)
{
    WriteSettings(settings_dir, 1, 2, 3, "mesh1.bmp");
    const FileState before = StateOf(settings_dir + "zq_mesh.dat");
    CreateDirectoryA((copy.pattern_dir + "sub").c_str(), nullptr);
    AddPattern("mesh1.txt", Dot());
    struct Case {
        const char* what;
        bool remove_folder;
    } cases[] = {{"folder without bitmaps", false}, {"no folder", true}};
    for (const Case& c : cases) {
        if (c.remove_folder) RemoveTree(copy.pattern_dir);
        HHOOK hook = SetWindowsHookExA(WH_CBT, CountCreations, nullptr, GetCurrentThreadId());
        created_windows = 0;
        EXPECT_EQ(0, copy.plugin.options(parent, settings_dir.c_str())) << c.what;
        UnhookWindowsHookEx(hook);
        EXPECT_EQ(0, created_windows) << c.what;
        EXPECT_TRUE(SameState(before, StateOf(settings_dir + "zq_mesh.dat"))) << c.what;
    }
}

namespace {

// The dialog template as stored in the module: a DLGTEMPLATE and its items.
struct TemplateItem {
    DWORD style;
    short x, y, cx, cy;
    WORD id;
    std::string class_name;  // "button" or "listbox", whether stored by name or as atom 0x80 / 0x83
    std::string text;
};
struct DialogTemplate {
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::string caption, font;
    WORD point_size = 0;
    std::vector<TemplateItem> items;
};

// A NUL-terminated UTF-16 text of plain ASCII, moving p past it.
std::string TakeText(const WORD*& p)
{
    std::string text;
    while (*p) text += static_cast<char>(*p++);
    ++p;
    return text;
}

DialogTemplate ReadTemplate(HMODULE module, const char* name)
{
    DialogTemplate result;
    HRSRC resource = FindResourceA(module, name, reinterpret_cast<LPCSTR>(RT_DIALOG));
    EXPECT_NE(nullptr, resource) << name;
    if (!resource) return result;
    const auto* header = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(module, resource)));
    result.style = header->style;
    result.x = header->x;
    result.y = header->y;
    result.cx = header->cx;
    result.cy = header->cy;
    const WORD* p = reinterpret_cast<const WORD*>(header + 1);
    EXPECT_EQ(0, *p++) << "no menu";
    EXPECT_EQ(0, *p++) << "the standard dialog class";
    result.caption = TakeText(p);
    if (result.style & DS_SETFONT) {
        result.point_size = *p++;
        result.font = TakeText(p);
    }
    for (WORD i = 0; i < header->cdit; ++i) {
        // Each item starts on a 4-byte boundary.
        p = reinterpret_cast<const WORD*>((reinterpret_cast<uintptr_t>(p) + 3) & ~uintptr_t(3));
        const auto* item = reinterpret_cast<const DLGITEMTEMPLATE*>(p);
        TemplateItem entry = {item->style, item->x, item->y, item->cx, item->cy, item->id, "", ""};
        p = reinterpret_cast<const WORD*>(item + 1);
        if (*p == 0xFFFF) {
            entry.class_name = p[1] == 0x80 ? "button" : p[1] == 0x83 ? "listbox" : "atom";
            p += 2;
        } else {
            entry.class_name = TakeText(p);
            for (char& c : entry.class_name) c = static_cast<char>(tolower(c));
        }
        if (*p == 0xFFFF) p += 2;
        else entry.text = TakeText(p);
        p = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(p + 1) + *p);  // creation data
        result.items.push_back(entry);
    }
    return result;
}

}  // namespace

TEST_F(OptionsDialog, TemplateHoldsTheControlsInTabOrder)
{
    // Looked up by its lower-case name, as the plug-in asks for it.
    const DialogTemplate dialog = ReadTemplate(copy.plugin.module, "zq_mesh");
    EXPECT_EQ(44, dialog.x);
    EXPECT_EQ(22, dialog.y);
    EXPECT_EQ(233, dialog.cx);
    EXPECT_EQ(108, dialog.cy);
    EXPECT_EQ(static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT),
              dialog.style);
    EXPECT_EQ("Muster", dialog.caption);
    EXPECT_EQ("Arial", dialog.font);
    EXPECT_EQ(10, dialog.point_size);

    const DWORD common = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    const TemplateItem expected[] = {
        {BS_PUSHBUTTON | common, 4, 4, 76, 14, IDC_OPTIONS_COLOR_BUTTON, "button", "&Farbe..."},
        {BS_OWNERDRAW | common, 80, 4, 40, 14, IDC_OPTIONS_SWATCH, "button", "button"},
        {BS_OWNERDRAW | common, 124, 4, 98, 76, IDC_OPTIONS_PREVIEW, "button", "1"},
        {LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER | common, 5, 25, 108, 76,
         IDC_OPTIONS_PATTERN_LIST, "listbox", ""},
        {BS_DEFPUSHBUTTON | common, 126, 86, 48, 12, IDOK, "button", "OK"},
        {BS_PUSHBUTTON | common, 180, 86, 48, 12, IDCANCEL, "button", "Abbruch"},
    };
    ASSERT_EQ(6u, dialog.items.size());
    for (size_t i = 0; i < 6; ++i) {
        const TemplateItem& e = expected[i];
        const TemplateItem& a = dialog.items[i];
        EXPECT_EQ(e.id, a.id) << "item " << i;
        EXPECT_EQ(e.style, a.style) << "item " << i << std::hex << " style " << a.style;
        EXPECT_EQ(e.x, a.x) << e.id;
        EXPECT_EQ(e.y, a.y) << e.id;
        EXPECT_EQ(e.cx, a.cx) << e.id;
        EXPECT_EQ(e.cy, a.cy) << e.id;
        EXPECT_EQ(e.class_name, a.class_name) << e.id;
        EXPECT_EQ(e.text, a.text) << e.id;
    }
}

TEST_F(OptionsDialog, OpensCentredWithTheTemplatesLayout)
{
    AddPattern("mesh1.bmp", Dot());
    Run([&](HWND dialog) {
        RECT client;
        GetClientRect(dialog, &client);
        RECT units = {0, 0, 233, 108};
        MapDialogRect(dialog, &units);
        EXPECT_EQ(units.right, client.right);
        EXPECT_EQ(units.bottom, client.bottom);
        RECT frame;
        GetWindowRect(dialog, &frame);
        EXPECT_EQ((GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left)) / 2, frame.left);
        EXPECT_EQ((GetSystemMetrics(SM_CYSCREEN) - (frame.bottom - frame.top)) / 2, frame.top);
        EXPECT_EQ(parent, GetWindow(dialog, GW_OWNER));
        LOGFONTA font = {};
        GetObjectA(reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)), sizeof font, &font);
        EXPECT_STREQ("Arial", font.lfFaceName);

        // The controls in tab order, where the template puts them.
        struct Expected {
            int id;
            int x, y, w, h;
            const char* text;
        } controls[] = {
            {IDC_OPTIONS_COLOR_BUTTON, 4, 4, 76, 14, "&Farbe..."},
            {IDC_OPTIONS_SWATCH, 80, 4, 40, 14, "button"},
            {IDC_OPTIONS_PREVIEW, 124, 4, 98, 76, "1"},
            {IDC_OPTIONS_PATTERN_LIST, 5, 25, 108, 76, ""},
            {IDOK, 126, 86, 48, 12, "OK"},
            {IDCANCEL, 180, 86, 48, 12, "Abbruch"},
        };
        HWND child = GetWindow(dialog, GW_CHILD);
        for (const Expected& e : controls) {
            ASSERT_NE(nullptr, child) << "control " << e.id;
            EXPECT_EQ(e.id, GetDlgCtrlID(child)) << "tab order";
            // Position and size are converted from dialog units each on its own.
            RECT position = {e.x, e.y, e.w, e.h};
            MapDialogRect(dialog, &position);
            RECT actual;
            GetWindowRect(child, &actual);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
            EXPECT_EQ(position.left, actual.left) << e.id;
            EXPECT_EQ(position.top, actual.top) << e.id;
            EXPECT_EQ(position.right, actual.right - actual.left) << e.id;
            // The list box rounds its height down to whole entries.
            if (e.id == IDC_OPTIONS_PATTERN_LIST) EXPECT_GE(position.bottom, actual.bottom - actual.top);
            else EXPECT_EQ(position.bottom, actual.bottom - actual.top) << e.id;
            if (e.id != IDC_OPTIONS_PATTERN_LIST) EXPECT_EQ(e.text, WindowText(child)) << e.id;
            child = GetWindow(child, GW_HWNDNEXT);
        }
        EXPECT_EQ(nullptr, child) << "no further controls";
        SendCommand(dialog, IDCANCEL);
    });
}

TEST_F(OptionsDialog, ListKeepsTheSearchOrderAndTheKthEntryLoadsTheKthName)
{
    // The list must follow the search, whatever its order. The list's own
    // sorting compares as lstrcmpi does, passing over hyphens and putting
    // underscores before letters, so these names come out of it in another
    // order than a search by character codes gives.
    for (const char* name : {"_under.bmp", "Alpha.BMP", "mesh1.bmp", "a-z.bmp", "ab.bmp", "0.bmp"})
        AddPattern(name, Dot());
    CreateDirectoryA((copy.pattern_dir + "folder.bmp").c_str(), nullptr);
    const std::vector<std::string> order = SearchOrder(copy.pattern_dir);
    ASSERT_EQ(7u, order.size());
    std::vector<std::string> caseless = order;
    std::sort(caseless.begin(), caseless.end(), [](const std::string& a, const std::string& b) {
        return lstrcmpiA(a.c_str(), b.c_str()) < 0;
    });
    EXPECT_NE(caseless, order) << "this folder's search order must differ from a sorted list";
    for (int k = 0; k < 7; k += 3) {
        EXPECT_EQ(1, Run([&](HWND dialog) {
            EXPECT_EQ(order, ListEntries(dialog));
            ChooseEntry(dialog, k);
            EXPECT_EQ(k, ListMessage(dialog, LB_GETCURSEL));
            SendCommand(dialog, IDOK);
        }));
        EXPECT_EQ(order[k], ReadSettings(settings_dir).pattern_name) << "entry " << k;
    }
}

TEST_F(OptionsDialog, HighlightFollowsExactNameElseTheIndexLeftBefore)
{
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}) AddPattern(name, Dot());
    const std::vector<std::string> order = SearchOrder(copy.pattern_dir);
    const int index_of_c = static_cast<int>(std::find(order.begin(), order.end(), "c.bmp") - order.begin());
    auto highlighted = [&]() {
        LRESULT selection = LB_ERR;
        Run([&](HWND dialog) {
            selection = ListMessage(dialog, LB_GETCURSEL);
            SendCommand(dialog, IDCANCEL);
        });
        return static_cast<int>(selection);
    };
    // 1: right after loading, a name that matches only without case: entry 0.
    WriteSettings(settings_dir, 0, 0, 0, "C.BMP");
    EXPECT_EQ(0, highlighted());
    // 2: the exact name is highlighted.
    WriteSettings(settings_dir, 0, 0, 0, "c.bmp");
    EXPECT_EQ(index_of_c, highlighted());
    // 3: an absent name keeps the index an earlier dialog left.
    WriteSettings(settings_dir, 0, 0, 0, "gone.bmp");
    EXPECT_EQ(index_of_c, highlighted());
    // 4: ... and a choice in a cancelled dialog moves that index too.
    Run([&](HWND dialog) {
        ChooseEntry(dialog, 3);
        SendCommand(dialog, IDCANCEL);
    });
    EXPECT_EQ(3, highlighted());
    EXPECT_STREQ("gone.bmp", ReadSettings(settings_dir).pattern_name) << "cancel saved nothing";
    // 5: an index past the end of a shorter list highlights nothing.
    for (const std::string& name : order) DeleteFileA((copy.pattern_dir + name).c_str());
    AddPattern("only.bmp", Dot());
    EXPECT_EQ(LB_ERR, highlighted());
    // OK without a choice saves the absent name as it was.
    Run([&](HWND dialog) { SendCommand(dialog, IDOK); });
    EXPECT_STREQ("gone.bmp", ReadSettings(settings_dir).pattern_name);
}

TEST_F(OptionsDialog, OnlyOkSavesCancelAndTheCloseBoxLeaveTheFileAlone)
{
    AddPattern("mesh1.bmp", Dot());
    AddPattern("other.bmp", Dot());
    const std::vector<std::string> order = SearchOrder(copy.pattern_dir);
    const int other = order[0] == "other.bmp" ? 0 : 1;
    WriteSettings(settings_dir, 10, 20, 30, "mesh1.bmp");
    {  // A reserved word and bytes after the name's NUL are carried along by a save.
        MeshSettings record = ReadSettings(settings_dir);
        record.reserved = 0x5A;
        record.pattern_name[255] = 0x77;
        WriteFileBytes(settings_dir + kSettingsFileName, kit::BytesOf(record));
    }
    const FileState before = StateOf(settings_dir + "zq_mesh.dat");
    struct Case {
        const char* how;
        std::function<void(HWND)> close;
    } closes[] = {
        {"Abbruch", [](HWND dialog) { SendCommand(dialog, IDCANCEL); }},
        {"close box", [](HWND dialog) { SendMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"WM_CLOSE", [](HWND dialog) { SendMessageA(dialog, WM_CLOSE, 0, 0); }},
    };
    for (const Case& c : closes) {
        EXPECT_EQ(1, Run([&](HWND dialog) {
            ChooseEntry(dialog, other);
            c.close(dialog);
        })) << c.how;
        EXPECT_TRUE(SameState(before, StateOf(settings_dir + "zq_mesh.dat"))) << c.how;
    }
    EXPECT_EQ(1, Run([&](HWND dialog) {
        ChooseEntry(dialog, other);
        SendCommand(dialog, IDOK);
    }));
    const MeshSettings saved = ReadSettings(settings_dir);
    EXPECT_STREQ("other.bmp", saved.pattern_name);
    EXPECT_EQ(10, saved.red);
    EXPECT_EQ(20, saved.green);
    EXPECT_EQ(30, saved.blue);
    EXPECT_EQ(0x5Au, saved.reserved & 0xFF);
}

TEST_F(OptionsDialog, OneHundredAndFiftyFilesListTheFirst101)
{
    for (int i = 0; i < 150; ++i) AddPattern("p" + std::to_string(i) + ".bmp", Dot());
    std::vector<std::string> order = SearchOrder(copy.pattern_dir);
    ASSERT_EQ(150u, order.size());
    order.resize(101);
    Run([&](HWND dialog) {
        EXPECT_EQ(order, ListEntries(dialog));
        SendCommand(dialog, IDCANCEL);
    });
}

namespace {

// Waits until the control shows `expected` (by SameOnScreen), and reports the
// first pixel that differs when it does not.
void ExpectControlShows(HWND control, const std::function<COLORREF(int32_t x, int32_t y)>& expected,
                        const std::string& what, int32_t skip_last = 0)
{
    PixelCapture capture;
    auto matches = [&] {
        capture = CaptureClient(control);
        for (int32_t y = 0; y < capture.height - skip_last; ++y)
            for (int32_t x = 0; x < capture.width - skip_last; ++x)
                if (!SameOnScreen(expected(x, y), capture.At(x, y))) return false;
        return capture.width > 0;
    };
    if (WaitUntil(matches, 3000)) return;
    for (int32_t y = 0; y < capture.height - skip_last; ++y)
        for (int32_t x = 0; x < capture.width - skip_last; ++x)
            if (!SameOnScreen(expected(x, y), capture.At(x, y))) {
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex
                              << capture.At(x, y) << ", expected " << expected(x, y);
                return;
            }
    ADD_FAILURE() << what << ": nothing captured";
}

}  // namespace

TEST_F(OptionsDialog, PreviewTilesThePatternInTheFillColour)
{
    // Fill colours whose channels are multiples of 8, so that 15-bit screens
    // show them undithered; ink is wherever a pixel's blue is 0.
    const uint32_t two_colours[] = {0x0000FF, 0x00FF00};  // index 0 blue paper, 1 green ink
    const uint32_t sixteen[] = {0xFF0000, 0x102030, 0x0000FF, 0x800000, 0x204080, 0x888888,
                                0x000008, 0xFF8000, 0x00F000, 0xFFFFFF, 0x000001, 0x404000,
                                0x808080, 0x00FF00, 0x0000F0, 0xF0F0F0};
    std::vector<uint32_t> palette16(sixteen, sixteen + 16);
    std::vector<uint32_t> palette256(256);
    for (uint32_t i = 0; i < 256; ++i) palette256[i] = (i % 3 == 0) ? (i << 16) : (i << 16 | 0x40 | i);
    struct Case {
        const char* name;
        int32_t w, h;
        uint16_t bits;
        std::vector<uint32_t> palette;
        std::function<uint32_t(int32_t, int32_t)> pixel;
    } patterns[] = {
        {"p24.bmp", 3, 2, 24, {}, [](int32_t x, int32_t y) { return (x + y) % 3 ? 0xFFFF10u : 0x10FF00u; }},
        {"p1.bmp", 5, 3, 1, {two_colours[0], two_colours[1]},
         [](int32_t x, int32_t y) { return static_cast<uint32_t>(x == y || x == 4); }},
        {"p4.bmp", 4, 4, 4, palette16, [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 4 + y); }},
        // Indexes wrap at 256, as the stored byte does.
        {"p8.bmp", 7, 5, 8, palette256,
         [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 37 + y * 11) % 256; }},
    };
    // What a pattern pixel is: the palette entry or the 24-bit colour.
    auto is_ink = [](const Case& p, int32_t x, int32_t y) {
        const uint32_t value = p.pixel(x, y);
        const uint32_t colour = p.bits == 24 ? value : p.palette[value];
        return (colour & 0xFF) == 0;
    };
    std::vector<kit::InkMap> inks;
    for (const Case& p : patterns) {
        AddPattern(p.name, MakePatternBmp(p.w, p.h, p.bits, p.palette, p.pixel));
        inks.push_back(kit::InkMapOf(p.w, p.h, [&](int32_t x, int32_t y) { return is_ink(p, x, y); }));
    }

    const std::vector<std::string> order = SearchOrder(copy.pattern_dir);
    struct Fill {
        int32_t red, green, blue;
        COLORREF background;
    } fills[] = {{200, 16, 48, RGB(255, 255, 255)}, {255, 255, 255, RGB(0, 0, 0)}};
    for (const Fill& f : fills) {
        WriteSettings(settings_dir, f.red, f.green, f.blue, patterns[0].name);
        Run([&](HWND dialog) {
            HWND preview = Control(dialog, IDC_OPTIONS_PREVIEW);
            PaintNow(dialog);
            const COLORREF ink = RGB(f.red, f.green, f.blue);
            for (size_t k = 0; k < std::size(patterns); ++k) {
                const Case& p = patterns[k];
                const int index =
                    static_cast<int>(std::find(order.begin(), order.end(), p.name) - order.begin());
                ChooseEntry(dialog, index);
                ExpectControlShows(preview, [&](int32_t x, int32_t y) {
                    return kit::TiledInk(inks[k], x, y) ? ink : f.background;
                }, std::string(p.name) + " in " + std::to_string(f.red) + "," + std::to_string(f.green));
            }
            SendCommand(dialog, IDCANCEL);
        });
    }
}

TEST_F(OptionsDialog, ChoosingAnEntryRepaintsThePreviewAtOnce)
{
    AddPattern("dot.bmp", Dot());
    AddPattern("bar.bmp", Pattern24(4, 1, [](int32_t x, int32_t) { return x == 1; }));
    // Wider than any row buffer: only its top-left part is shown.
    AddPattern("wide.bmp", Pattern24(12000, 3, [](int32_t x, int32_t y) { return x == y; }));
    AddPattern("broken.bmp", {'B', 'M', 0, 0});
    const std::vector<std::string> order = SearchOrder(copy.pattern_dir);
    auto index_of = [&](const char* name) {
        return static_cast<int>(std::find(order.begin(), order.end(), name) - order.begin());
    };
    WriteSettings(settings_dir, 0, 0, 0, "none.bmp");
    Run([&](HWND dialog) {
        HWND preview = Control(dialog, IDC_OPTIONS_PREVIEW);
        PaintNow(dialog);
        const COLORREF black = 0, white = RGB(255, 255, 255);
        // No pattern yet: the black ground up to, not including, the last column and row.
        ExpectControlShows(preview, [&](int32_t, int32_t) { return black; }, "no pattern", 1);
        ChooseEntry(dialog, index_of("bar.bmp"));
        ExpectControlShows(preview, [&](int32_t x, int32_t) { return x % 4 == 1 ? black : white; }, "bar");
        ChooseEntry(dialog, index_of("wide.bmp"));
        ExpectControlShows(preview, [&](int32_t x, int32_t y) { return x == y % 3 ? black : white; }, "wide");
        ChooseEntry(dialog, index_of("broken.bmp"));
        ExpectControlShows(preview, [&](int32_t, int32_t) { return black; }, "unreadable", 1);
        DeleteFileA((copy.pattern_dir + "dot.bmp").c_str());
        ChooseEntry(dialog, index_of("dot.bmp"));
        ExpectControlShows(preview, [&](int32_t, int32_t) { return black; }, "deleted", 1);
        SendCommand(dialog, IDCANCEL);
    });
}

TEST_F(OptionsDialog, SwatchIsRaisedAndShiftsTwoPixelsWhilePressed)
{
    AddPattern("mesh1.bmp", Dot());
    WriteSettings(settings_dir, 0x1C8, 64, 24, "mesh1.bmp");  // red's low byte: 200
    const COLORREF fill = RGB(200, 64, 24), black = 0, white = RGB(255, 255, 255);
    Run([&](HWND dialog) {
        HWND swatch = Control(dialog, IDC_OPTIONS_SWATCH);
        PaintNow(dialog);
        RECT client;
        GetClientRect(swatch, &client);
        const int32_t w = client.right, h = client.bottom;
        // Up: white top row and left column, the pen's black on the last row
        // and column, the colour inside.
        ExpectControlShows(swatch, [&](int32_t x, int32_t y) {
            if (y == 0 || (x == 0 && y < h - 1)) return white;
            if (y == h - 1 || x == w - 1) return black;
            return fill;
        }, "swatch up");

        // Held down: the swatch moves by 2; black shows along its top and left.
        MouseMoveTo(swatch, w / 2, h / 2);
        MouseLeftDown();
        EXPECT_TRUE(WaitUntil([&] {
            return (SendMessageA(swatch, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
        })) << "the button went down";
        ExpectControlShows(swatch, [&](int32_t x, int32_t y) {
            if (x < 2 || y < 2) return black;
            if (y == 2 || x == 2) return white;
            return fill;
        }, "swatch held down", 1);
        MouseLeftUp();
        EXPECT_TRUE(WaitUntil([&] {
            return (SendMessageA(swatch, BM_GETSTATE, 0, 0) & BST_PUSHED) == 0;
        }));
        ExpectControlShows(swatch, [&](int32_t x, int32_t y) {
            if (y == 0 || (x == 0 && y < h - 1)) return white;
            if (y == h - 1 || x == w - 1) return black;
            return fill;
        }, "swatch up again");

        // The colour button opens the picker; cancelled, it leaves the colour as
        // it was, and swatch and preview are repainted: a scribble over the
        // swatch is gone afterwards.
        HDC dc = GetDC(swatch);
        RECT scribble = {3, 3, w - 3, h - 3};
        FillRect(dc, &scribble, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ReleaseDC(swatch, dc);
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_OPTIONS_COLOR_BUTTON, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Control(dialog, IDC_OPTIONS_COLOR_BUTTON)));
        HWND picker = WaitForDialog(GetWindowThreadProcessId(dialog, nullptr), "Farbauswahl");
        ASSERT_NE(nullptr, picker) << "the colour button opens the picker";
        SendCommand(picker, IDCANCEL);
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(picker); }));
        ExpectControlShows(swatch, [&](int32_t x, int32_t y) {
            if (y == 0 || (x == 0 && y < h - 1)) return white;
            if (y == h - 1 || x == w - 1) return black;
            return fill;
        }, "swatch after a cancelled picker");
        SendCommand(dialog, IDOK);
    });
    const MeshSettings saved = ReadSettings(settings_dir);
    EXPECT_EQ(0x1C8, saved.red);
    EXPECT_EQ(64, saved.green);
    EXPECT_EQ(24, saved.blue);
}

// The plug-in's face to a host: its export table, imports, entry point and title.
#include "support/plugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <thread>

namespace {

// An HMODULE is the address the image is mapped at, and e_lfanew is a byte offset from there,
// hence the BYTE pointer for the sum.
const IMAGE_NT_HEADERS* NtHeaders(HMODULE module)
{
    auto* base = reinterpret_cast<const BYTE*>(module);
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    return reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
}

// RVAs count from the mapped base and are not file offsets, so this works on a loaded module only.
// The result points into the image and dies with FreeLibrary; nothing checks the range.
template <typename T>
const T* AtRva(HMODULE module, DWORD rva)
{
    return reinterpret_cast<const T*>(reinterpret_cast<const BYTE*>(module) + rva);
}

// Enumeration callback: the first visible dialog-class window, into *found.
BOOL CALLBACK FindVisibleDialog(HWND window, LPARAM found)
{
    // A longer class name is cut to 15 characters, which still cannot equal the six of "#32770",
    // so truncation gives no false match.
    char class_name[16];
    GetClassNameA(window, class_name, sizeof class_name);
    // "#32770" is the system's class for dialogs, message boxes included. Without a match *found
    // is never written, so the caller has to set it to null first.
    if (strcmp(class_name, "#32770") || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

}  // namespace

TEST(Exports, TenSlotsFromOrdinalOneWithPlainNames)
{
    LoadedPlugin plugin = LoadPlugin();
    ASSERT_NE(nullptr, plugin.module);
    const IMAGE_DATA_DIRECTORY& entry =
        NtHeaders(plugin.module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    auto* exports = AtRva<IMAGE_EXPORT_DIRECTORY>(plugin.module, entry.VirtualAddress);
    EXPECT_STREQ("ZQ_MESH.dll", AtRva<char>(plugin.module, exports->Name));
    EXPECT_EQ(1u, exports->Base);
    // Fatal on failure, because functions[] is read up to index 9 below.
    ASSERT_EQ(10u, exports->NumberOfFunctions);

    auto* functions = AtRva<DWORD>(plugin.module, exports->AddressOfFunctions);
    auto* names = AtRva<DWORD>(plugin.module, exports->AddressOfNames);
    // These are zero-based indices into functions[], not ordinals. Adding Base gives the ordinal:
    // index 9 with Base 1 is ordinal 10.
    auto* name_ordinals = AtRva<WORD>(plugin.module, exports->AddressOfNameOrdinals);
    std::map<std::string, DWORD> ordinal_of;
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        ordinal_of[AtRva<char>(plugin.module, names[i])] = exports->Base + name_ordinals[i];
    // Comparing whole maps catches an unexpected extra name as well as a missing or misnumbered
    // one.
    std::map<std::string, DWORD> expected = {
        {"FilterGetTitle", 1}, {"FilterProc", 2}, {"FilterOption", 3}, {"_DllMainCRTStartup", 10}};
    EXPECT_EQ(expected, ordinal_of);
    // Slots 3 to 8 are ordinals 4 to 9. A zero RVA marks an ordinal with no function behind it.
    for (DWORD slot = 3; slot < 9; ++slot) EXPECT_EQ(0u, functions[slot]) << "ordinal " << slot + 1;

    // By ordinal as by name; nothing at 4 … 9.
    const char* by_ordinal[] = {"FilterGetTitle", "FilterProc", "FilterOption"};
    // MAKEINTRESOURCEA puts the number where the name pointer would go, and GetProcAddress then
    // looks up by ordinal.
    for (WORD ordinal = 1; ordinal <= 3; ++ordinal)
        EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(plugin.module, by_ordinal[ordinal - 1])),
                  reinterpret_cast<void*>(GetProcAddress(plugin.module, MAKEINTRESOURCEA(ordinal))));
    for (WORD ordinal = 4; ordinal <= 9; ++ordinal)
        EXPECT_EQ(nullptr, reinterpret_cast<void*>(GetProcAddress(plugin.module, MAKEINTRESOURCEA(ordinal))))
            << ordinal;

    // Ordinal 10 is the module's entry point itself.
    EXPECT_EQ(NtHeaders(plugin.module)->OptionalHeader.AddressOfEntryPoint, functions[9]);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(plugin.module, "_DllMainCRTStartup")),
              reinterpret_cast<void*>(GetProcAddress(plugin.module, MAKEINTRESOURCEA(10))));
    FreeLibrary(plugin.module);
}

TEST(Exports, ImportsSystemLibrariesOnly)
{
    LoadedPlugin plugin = LoadPlugin();
    ASSERT_NE(nullptr, plugin.module);
    const IMAGE_DATA_DIRECTORY& entry =
        NtHeaders(plugin.module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    const char* allowed[] = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll"};
    int count = 0;
    // The descriptor array carries no length; an entry with a zero Name ends it.
    for (auto* import = AtRva<IMAGE_IMPORT_DESCRIPTOR>(plugin.module, entry.VirtualAddress);
         import->Name; ++import, ++count) {
        std::string name = AtRva<char>(plugin.module, import->Name);
        // DLL names are case-insensitive and the table may spell them either way: "KERNEL32.dll"
        // has to match "kernel32.dll".
        std::transform(name.begin(), name.end(), name.begin(), [](char c) { return static_cast<char>(tolower(c)); });
        EXPECT_NE(std::end(allowed), std::find(std::begin(allowed), std::end(allowed), name)) << name;
    }
    // An empty table would pass the loop without a single check.
    EXPECT_GT(count, 0);
    FreeLibrary(plugin.module);
}

TEST(Title, MusterWithOneAndTen)
{
    LoadedPlugin plugin = LoadPlugin();
    ASSERT_NE(nullptr, plugin.get_title);
    char title[250];
    // The filler makes untouched bytes recognisable: "Muster" fills 0 to 5, its NUL is at 6, so
    // title[7] is the first byte that must keep 0x7E.
    memset(title, 0x7E, sizeof title);
    int32_t third = 0, fourth = 0;
    EXPECT_EQ(1, plugin.get_title(nullptr, title, &third, &fourth));
    EXPECT_STREQ("Muster", title);
    EXPECT_EQ(0x7E, title[7]);  // nothing written past the NUL
    EXPECT_EQ(1, third);
    EXPECT_EQ(10, fourth);
    FreeLibrary(plugin.module);
}

TEST(ModuleDir, IsTheFolderTheModuleWasLoadedFrom)
{
    // A pattern in a copy's own zq_mesh\ folder is found there and nowhere else:
    // the run succeeds beside the copy, and fails for a copy without it.
    std::string with_pattern = InstallPluginCopy("with");
    std::string settings = MakeScratchDir("settings");
    std::vector<uint8_t> bmp = ReadFileBytes(ProgramDir() + "testdata\\im24.bmp");
    ASSERT_FALSE(bmp.empty());
    WriteFileBytes(with_pattern + "zq_mesh\\only-here.bmp", bmp);
    WriteSettings(settings, 1, 2, 3, "only-here.bmp");

    LoadedPlugin plugin = LoadPluginFrom(with_pattern + "ZQ_MESH.dll");
    ASSERT_NE(nullptr, plugin.run);
    FilterImageInfo image = {1, 1};
    // Static storage lets the lambda reach it without a capture; only a captureless lambda
    // converts to the plain function pointer RowProc.
    static uint8_t pixel[3];
    RowProc cell = [](int32_t, int32_t, int32_t, uint8_t* row, int32_t) -> int {
        memcpy(pixel, row, 3);
        return 0;
    };
    EXPECT_EQ(1, plugin.run(nullptr, &image, &cell, &cell, settings.c_str()));
    FreeLibrary(plugin.module);

    // Same image, callbacks and settings as before, so the folder the module came from is what
    // decides the different result.
    plugin = LoadPlugin();
    ASSERT_NE(nullptr, plugin.run);
    EXPECT_EQ(0, plugin.run(nullptr, &image, &cell, &cell, settings.c_str()));
    FreeLibrary(plugin.module);
}

namespace {

std::wstring Wide(const std::string& text)
{
    // The length of -1 converts the terminator too, and the returned string ends there.
    wchar_t wide[1024] = {};
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide, 1024);
    return wide;
}

// RowProc has no parameter for user data, so the count lives at namespace scope and must be reset
// before each use.
int row_calls = 0;
int __cdecl CountRow(int32_t, int32_t, int32_t, uint8_t*, int32_t) { return ++row_calls; }

}  // namespace

// A copy loaded from a path longer than MAX_PATH (the \\?\ form) cannot know
// its folder. It then finds no pattern at all, not even the one in the
// current folder's zq_mesh folder: the run does not start, FilterOption lists
// nothing and shows no dialog.
TEST(ModuleDir, UnknownFolderIsNotTheCurrentFolder)
{
    std::string here = MakeScratchDir("current");
    ASSERT_TRUE(CreateDirectoryA((here + "zq_mesh").c_str(), nullptr));
    std::vector<uint8_t> bmp = ReadFileBytes(ProgramDir() + "testdata\\im24.bmp");
    ASSERT_FALSE(bmp.empty());
    WriteFileBytes(here + "zq_mesh\\mesh1.bmp", bmp);
    std::string settings = MakeScratchDir("settings");  // no file: "mesh1.bmp" is selected

    std::string base = MakeScratchDir("long");
    // One path component may not exceed 255 characters, so two of 150 are needed to pass MAX_PATH
    // (260). The prefix lifts the limit for the wide calls but also turns off path normalisation,
    // so base has to be absolute.
    std::wstring outer = L"\\\\?\\" + Wide(base) + std::wstring(150, L'a');
    std::wstring inner = outer + L"\\" + std::wstring(150, L'b');
    std::wstring dll = inner + L"\\ZQ_MESH.dll";
    // CreateDirectoryW makes one level at a time, the outer folder first.
    ASSERT_TRUE(CreateDirectoryW(outer.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(inner.c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(Wide(ProgramDir() + "ZQ_MESH.dll").c_str(), dll.c_str(), FALSE));
    HMODULE module = LoadLibraryW(dll.c_str());
    ASSERT_NE(nullptr, module);
    wchar_t loaded_from[1024];
    // Proves the premise: with a shorter path the module could learn its folder and the checks
    // below would test something else.
    ASSERT_GT(GetModuleFileNameW(module, loaded_from, 1024), static_cast<DWORD>(MAX_PATH));
    auto run = reinterpret_cast<FilterProcProc>(reinterpret_cast<void*>(GetProcAddress(module, "FilterProc")));
    auto options = reinterpret_cast<FilterOptionProc>(reinterpret_cast<void*>(GetProcAddress(module, "FilterOption")));
    ASSERT_NE(nullptr, run);
    ASSERT_NE(nullptr, options);

    // The current directory belongs to the whole process, so it is saved here and put back for
    // later tests. Once it has changed, only EXPECT checks follow, since a failing ASSERT would
    // return before the restore.
    char previous[MAX_PATH];
    ASSERT_NE(0u, GetCurrentDirectoryA(MAX_PATH, previous));
    ASSERT_TRUE(SetCurrentDirectoryA(here.c_str()));
    HWND window = CreateRecordingWindow();
    FilterImageInfo image = {1, 1};
    RowProc cell = CountRow;
    row_calls = 0;
    EXPECT_EQ(0, run(window, &image, &cell, &cell, settings.c_str()));
    EXPECT_EQ(0, row_calls);
    EXPECT_TRUE(RecordedMessages().empty());
    // Should a dialog come up after all, the quit message ends its loop at
    // once rather than leaving the test waiting.
    PostQuitMessage(0);
    EXPECT_EQ(0, options(window, settings.c_str()));
    // If no dialog loop took the quit message, it is still pending on this thread and would close
    // the next dialog a later test opens. It is removed here.
    MSG quit;
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    EXPECT_TRUE(SetCurrentDirectoryA(previous));

    DestroyWindow(window);
    // A mapped DLL cannot be deleted, and a folder must be empty to be removed: unload, delete the
    // file, then inner before outer.
    FreeLibrary(module);
    DeleteFileW(dll.c_str());
    RemoveDirectoryW(inner.c_str());
    RemoveDirectoryW(outer.c_str());
}

// Without its string the title comes back empty after one message box.
TEST(Title, MissingStringShowsOneBoxThenGivesAnEmptyTitle)
{
    LoadedPlugin plugin = LoadPluginFrom(ProgramDir() + "ZQ_UNTITLED.dll");
    ASSERT_NE(nullptr, plugin.get_title);

    // Written by the closer thread and read here only after join(), so it needs no lock.
    // title_returned is shared while both threads run and is therefore atomic.
    struct BoxSeen {
        int boxes = 0;
        char text[256] = {};
        char caption[64] = {};
    } seen;
    // Taken outside the lambda, where the same call would give the closer's own id. The box
    // belongs to the thread calling get_title, which stays blocked until someone else answers it.
    DWORD test_thread = GetCurrentThreadId();
    std::atomic<bool> title_returned{false};
    std::thread closer([&seen, &title_returned, test_thread] {
        // Each box found is read and answered with OK, until the title call
        // has returned (or 20 s have passed).
        for (int tries = 0; tries < 2000 && !title_returned; ++tries) {
            HWND box = nullptr;
            EnumThreadWindows(test_thread, FindVisibleDialog, reinterpret_cast<LPARAM>(&box));
            if (box) {
                ++seen.boxes;
                GetWindowTextA(box, seen.caption, sizeof seen.caption);
                // The text is the box's static control.
                HWND text = FindWindowExA(box, nullptr, "Static", nullptr);
                while (text && GetWindowTextLengthA(text) == 0) text = FindWindowExA(box, text, "Static", nullptr);
                // The loop above passes over statics without text, such as one that holds an icon.
                if (text) GetWindowTextA(text, seen.text, sizeof seen.text);
                SendMessageA(box, WM_COMMAND, IDOK, 0);
                // Waits up to 5 s (500 times 10 ms) for the box to go; otherwise the next pass
                // could find it again and count it twice.
                for (int wait = 0; wait < 500 && IsWindow(box); ++wait) Sleep(10);
            }
            Sleep(10);
        }
    });
    char title[250];
    memset(title, 0x7E, sizeof title);
    int32_t third = 0, fourth = 0;
    int result = plugin.get_title(nullptr, title, &third, &fourth);
    // Set before join(), or the closer would keep polling until its tries run out.
    title_returned = true;
    closer.join();

    // The missing string affects the title alone: the result and both numbers are the same as with
    // the string present.
    EXPECT_EQ(1, result);
    EXPECT_STREQ("", title);
    EXPECT_EQ(1, third);
    EXPECT_EQ(10, fourth);
    // The closer goes on looking after the first box, so a second one would be answered and show
    // up in this count.
    EXPECT_EQ(1, seen.boxes);
    EXPECT_STREQ("error", seen.caption);
    EXPECT_STREQ("id[100]LoadString error", seen.text);
    FreeLibrary(plugin.module);
}

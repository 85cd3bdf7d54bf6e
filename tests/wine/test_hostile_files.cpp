// Hostile files and paths against the plug-in itself, loaded as a host loads
// it: the table of bad pattern files and the entries of the table of other
// entries that Windows makes, names that lead out of the pattern folder, a
// short settings file, paths at 254, 255 and 256 characters, folders and
// names with spaces and ANSI bytes. Through the core library on the Windows
// file calls: saves that must leave the old file, and a pattern folder that
// changes between the two passes.
#include "fuzz/hostile_patterns.h"
#include "support/plugin.h"

#include "colorsel/custom_colors.h"
#include "pattern/library.h"
#include "platform/platform.h"
#include "plugin/settings.h"
#include "tests/kit/bmp_builder.h"
#include "tests/kit/ink_rule.h"

#include <gtest/gtest.h>

#include <cstring>

#include <windows.h>
#include <winioctl.h>

namespace {

const uint8_t kFill[3] = {33, 22, 11};  // blue, green, red

struct HostileRun : ::testing::Test {
    std::string module;
    std::string settings;
    LoadedPlugin plugin = {};
    HWND window = nullptr;

    void SetUp() override
    {
        settings = MakeScratchDir("settings");
        window = CreateRecordingWindow();
    }
    void TearDown() override
    {
        if (plugin.module) FreeLibrary(plugin.module);
        DestroyWindow(window);
    }
    void Install(const std::string& folder_name)
    {
        module = InstallPluginCopy(folder_name);
        plugin = LoadPluginFrom(module + "ZQ_MESH.dll");
        ASSERT_NE(nullptr, plugin.run);
    }

    // Runs the filter on pattern `name` over a small image; with an ink map
    // the image must come back tiled, without one the run must send nothing.
    void ExpectRun(const std::string& name, const std::vector<std::string>& ink, const std::string& dir = "")
    {
        const std::string& settings_dir = dir.empty() ? settings : dir;
        WriteSettings(settings_dir, kFill[2], kFill[1], kFill[0], name);
        kit::MemoryImage host;
        kit::FillImage(host, ink.empty() ? 4 : static_cast<int32_t>(ink[0].size()) + 2,
                       ink.empty() ? 3 : static_cast<int32_t>(ink.size()) + 2);
        std::vector<uint8_t> expected = host.pixels;
        if (!ink.empty())
            expected = kit::InkRuleResult(host.pixels, host.width, host.height, kit::InkMapOfText(ink), kFill);

        RecordedMessages().clear();
        int result = RunFilterOn(plugin, window, host, settings_dir);

        EXPECT_EQ(ink.empty() ? 0 : 1, result) << name;
        EXPECT_EQ(ink.empty() ? 0 : host.height, host.reads) << name;
        EXPECT_EQ(ink.empty() ? 0 : host.height, host.writes) << name;
        EXPECT_EQ(ink.empty(), RecordedMessages().empty()) << name;
        EXPECT_TRUE(expected == host.pixels) << name;
    }
};

}  // namespace

TEST_F(HostileRun, EachPatternFileIsRefusedCleanlyOrReadCorrectly)
{
    Install("module");
    for (const hostile::HostilePattern& pattern : hostile::HostilePatterns()) {
        std::string name = pattern.name + ".bmp";
        WriteFileBytes(module + "zq_mesh\\" + name, pattern.bytes);
        ExpectRun(name, pattern.ink);
    }
    ASSERT_TRUE(CreateDirectoryA((module + "zq_mesh\\folder.bmp").c_str(), nullptr));
    ExpectRun("folder.bmp", {});
}

// The entries of the hostile table that Windows makes: a folder, and files of
// 2 GiB that are a few bytes and then a hole. Each is refused or read as the
// table says. (FIFOs and links are made on the Linux side by the host tests.)
TEST_F(HostileRun, EntriesOfTheHostileTableThatWindowsMakes)
{
    Install("module");
    for (const hostile::HostileEntry& entry : hostile::HostileEntries()) {
        const std::string name = entry.name + ".bmp";
        const std::string path = module + "zq_mesh\\" + name;
        if (entry.form == hostile::EntryForm::kFolder) {
            ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << name;
        } else if (entry.form == hostile::EntryForm::kSparseFile) {
            HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, file) << name;
            DWORD done = 0;
            DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &done, nullptr);
            DWORD written = 0;
            if (!entry.head.empty())
                WriteFile(file, entry.head.data(), static_cast<DWORD>(entry.head.size()), &written, nullptr);
            LARGE_INTEGER end;
            end.QuadPart = static_cast<LONGLONG>(entry.size);
            EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file)) << name;
            CloseHandle(file);
        } else {
            continue;
        }
        ExpectRun(name, entry.ink);
        if (entry.form == hostile::EntryForm::kSparseFile) DeleteFileA(path.c_str());
    }
}

// Module folder, "zq_mesh\" and name join into 255 characters at most.
TEST_F(HostileRun, PatternPathsOf254And255WorkAnd256IsRefused)
{
    Install("module");
    const std::vector<uint8_t> ink_file = kit::BmpBytes(kit::BmpPicture());  // one black pixel: ink
    for (size_t length : {254u, 255u, 256u}) {
        ASSERT_LT(module.size() + 8 + 5, length);
        std::string name = std::string(length - module.size() - 8 - 4, 'n') + ".bmp";
        ASSERT_EQ(length, module.size() + 8 + name.size());
        WriteFileBytes(module + "zq_mesh\\" + name, ink_file);
        ExpectRun(name, length <= 255 ? std::vector<std::string>{"#"} : std::vector<std::string>{});
    }
}

// The module's own folder as the entry point found it, a pattern name and a
// settings folder, each with spaces and bytes of the ANSI code page.
TEST_F(HostileRun, SpacesAndAnsiBytesInModuleFolderPatternAndSettings)
{
    Install("Module \xC4rger \xDF");
    std::string settings_dir = MakeScratchDir("Einstellungen \xE9t\xE9");
    kit::BmpPicture picture;
    picture.width = 2;
    picture.pixels = {0x000000, 0x0000FF};
    const std::vector<uint8_t> ink_file = kit::BmpBytes(picture);
    for (const char* name : {"Gitter \xE4\xF6\xFC.bmp", " zwei  Leerzeichen .bmp"}) {
        WriteFileBytes(module + "zq_mesh\\" + name, ink_file);
        ExpectRun(name, {"#."}, settings_dir);
    }
}

// The pattern name comes from a settings file anyone may have written: only a
// plain file name is looked for in the pattern folder. A name with a folder
// part (either slash) is a missing pattern, though the file it leads to is a
// good pattern; dots inside a name are no folder part.
TEST_F(HostileRun, OnlyPlainNamesAreLookedFor)
{
    Install("module");
    const std::vector<uint8_t> ink_file = kit::BmpBytes(kit::BmpPicture());  // one black pixel: ink
    ASSERT_TRUE(CreateDirectoryA((module + "zq_mesh\\sub").c_str(), nullptr));
    for (const char* file : {"outside.bmp", "zq_mesh\\sub\\inner.bmp", "zq_mesh\\..bmp", "zq_mesh\\a..b.bmp"})
        WriteFileBytes(module + file, ink_file);
    const struct {
        const char* name;
        bool loads;
    } names[] = {
        {"..\\outside.bmp", false},  // 1: up and out of the folder
        {"../outside.bmp", false},    // 2: the other slash
        {"sub\\inner.bmp", false},   // 3: down into a folder of its own
        {"..bmp", true},              // 4: dots inside a name are no folder
        {"a..b.bmp", true},           // 5
    };
    for (const auto& row : names) {
        SCOPED_TRACE(row.name);
        ExpectRun(row.name, row.loads ? std::vector<std::string>{"#"} : std::vector<std::string>{});
    }
}

// A run depends on its own settings folder alone: a short settings file
// (four bytes, the red component) gives the default pattern with that red and
// the rest of the defaults, before and after a run with another folder.
TEST_F(HostileRun, ShortSettingsFileRunsAlikeAfterAnotherRun)
{
    Install("module");
    WriteFileBytes(module + "zq_mesh\\mesh1.bmp", kit::BmpBytes(kit::BmpPicture()));
    kit::BmpPicture other_picture;
    other_picture.width = 2;
    other_picture.pixels = {0xFFFFFF, 0x000000};
    WriteFileBytes(module + "zq_mesh\\other.bmp", kit::BmpBytes(other_picture));
    const std::string other = MakeScratchDir("other_settings");
    WriteSettings(other, 10, 20, 30, "other.bmp");

    const uint8_t red_only[3] = {0, 0, 200};
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first run" : "after a run with another folder");
        WriteFileBytes(settings + "zq_mesh.dat", {200, 0, 0, 0});
        kit::MemoryImage host;
        kit::FillImage(host, 4, 3);
        const std::vector<uint8_t> expected =
            kit::InkRuleResult(host.pixels, host.width, host.height, kit::InkMapOfText({"#"}), red_only);
        EXPECT_EQ(1, RunFilterOn(plugin, window, host, settings));
        EXPECT_TRUE(expected == host.pixels);
        kit::MemoryImage other_host;
        kit::FillImage(other_host, 4, 3);
        EXPECT_EQ(1, RunFilterOn(plugin, window, other_host, other));
    }
}

// Saves through the Windows file calls: the old file stays byte for byte and
// the next load reads it.
namespace {

std::vector<uint8_t> OldContent(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 11 + 5);
    return bytes;
}

int SaveRecord(bool settings_file, const std::string& dir)
{
    if (settings_file) {
        memset(&mesh_settings, 0x66, sizeof mesh_settings);
        return SaveSettings(dir.c_str());
    }
    memset(custom_colors, 0x66, sizeof custom_colors);
    return SaveCustomColors(dir.c_str());
}

std::vector<uint8_t> LoadRecord(bool settings_file, const std::string& dir)
{
    std::vector<uint8_t> bytes;
    if (settings_file) {
        LoadSettings(dir.c_str());
        bytes.assign(reinterpret_cast<uint8_t*>(&mesh_settings), reinterpret_cast<uint8_t*>(&mesh_settings) + 272);
    } else {
        LoadCustomColors(dir.c_str());
        bytes.assign(reinterpret_cast<uint8_t*>(custom_colors), reinterpret_cast<uint8_t*>(custom_colors) + 120);
    }
    return bytes;
}

size_t FilesIn(const std::string& dir)
{
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((dir + "*").c_str(), &data);
    size_t count = 0;
    if (search == INVALID_HANDLE_VALUE) return 0;
    do
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
    while (FindNextFileA(search, &data));
    FindClose(search);
    return count;
}

}  // namespace

TEST(HostileSaves, ReadOnlyOrHeldOpenFileKeepsItsContent)
{
    for (bool settings_file : {true, false}) {
        const char* file_name = settings_file ? "zq_mesh.dat" : "coldlg.dat";
        std::vector<uint8_t> old = OldContent(settings_file ? 272 : 120);
        for (const char* fault : {"read-only", "held open"}) {
            SCOPED_TRACE(std::string(file_name) + ", " + fault);
            std::string dir = MakeScratchDir(settings_file ? "settings" : "colours");
            std::string path = dir + file_name;
            WriteFileBytes(path, old);
            HANDLE held = INVALID_HANDLE_VALUE;
            if (strcmp(fault, "read-only") == 0)
                ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
            else
                held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);

            EXPECT_EQ(0, SaveRecord(settings_file, dir));
            if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            EXPECT_EQ(old, ReadFileBytes(path));
            EXPECT_EQ(1u, FilesIn(dir)) << "no temporary file left behind";
            EXPECT_EQ(old, LoadRecord(settings_file, dir));
        }
    }
}

TEST(HostileSaves, VanishedFolderIsNotMadeAgain)
{
    for (bool settings_file : {true, false}) {
        std::string dir = MakeScratchDir("gone");
        WriteFileBytes(dir + (settings_file ? "zq_mesh.dat" : "coldlg.dat"), OldContent(settings_file ? 272 : 120));
        RemoveTree(dir);
        EXPECT_EQ(0, SaveRecord(settings_file, dir)) << settings_file;
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(dir.c_str())) << settings_file;
    }
}

// The folder changes between the count pass and the store pass, here through
// the Windows directory search: the store pass never writes past the slots
// the count gave, and what it stores are names that are there.
TEST(HostileLibrary, FilesRemovedOrAddedBetweenTheTwoPasses)
{
    struct Case {
        int removed, added;
        int32_t stored;
    } cases[] = {
        {3, 0, 7},   // fewer: the count shrinks to what was stored
        {0, 5, 10},  // more: the slots of the count pass are filled, no more
        {4, 9, 10},
        {10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.removed) + " removed, " + std::to_string(c.added) + " added");
        std::string dir = MakeScratchDir("module");
        std::string folder = dir + "zq_mesh\\";
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        for (int i = 0; i < 10; ++i) WriteFileBytes(folder + "p" + std::to_string(i) + ".bmp", {'B', 'M'});

        const int32_t count = ScanPatterns(folder.c_str(), kCountNames);
        ASSERT_EQ(10, count);
        auto* block = static_cast<char*>(AllocBlock(static_cast<size_t>(count) * kPatternSlotSize));
        ASSERT_NE(nullptr, block);
        for (int32_t i = 0; i < count; ++i) pattern_library.name_table[i] = block + kPatternSlotSize * i;
        pattern_library.count = count;

        for (int i = 0; i < c.removed; ++i) DeleteFileA((folder + "p" + std::to_string(i) + ".bmp").c_str());
        for (int i = 0; i < c.added; ++i) WriteFileBytes(folder + "new" + std::to_string(i) + ".bmp", {'B', 'M'});
        const int32_t stored = ScanPatterns(folder.c_str(), kStoreNames);

        EXPECT_EQ(c.stored, stored);
        for (int32_t i = 0; i < stored; ++i) {
            const char* name = pattern_library.name_table[i];
            EXPECT_LT(strnlen(name, kPatternSlotSize), static_cast<size_t>(kPatternSlotSize));
            EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((folder + name).c_str())) << name;
        }
        FreeBlock(block);
    }
}

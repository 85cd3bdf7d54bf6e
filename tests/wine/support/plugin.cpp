/*
 * Loads the plug-in DLL, runs its filter over an in-memory image, and supplies the scratch
 * folders, file access and host window that tests need. RunFilterOn puts the image in a static for
 * the row callbacks, whose parameters here carry no image, and clears it afterwards. The host
 * window adds WM_USER messages to a static list, which is emptied when a new window is created.
 * Folder strings end in a backslash, so file names are appended to them directly.
 */
#include "support/plugin.h"

#include "plugin/settings.h"
#include "tests/kit/settings_record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

std::string ProgramDir()
{
    char name[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, name, MAX_PATH);
    std::string path(name, length);
    // Keeps everything up to and including the last backslash: in "C:\t\run.exe" it is at index 4,
    // so five characters remain, "C:\t\".
    return path.substr(0, path.find_last_of('\\') + 1);
}

LoadedPlugin LoadPlugin() { return LoadPluginFrom(ProgramDir() + "ZQ_MESH.dll"); }

LoadedPlugin LoadPluginFrom(const std::string& path)
{
    LoadedPlugin plugin = {};
    plugin.module = LoadLibraryA(path.c_str());
    EXPECT_NE(nullptr, plugin.module) << path;
    // A failed load is recorded as a test failure and returns with every pointer null.
    if (!plugin.module) return plugin;
    plugin.get_title = reinterpret_cast<FilterGetTitleProc>(
        reinterpret_cast<void*>(GetProcAddress(plugin.module, "FilterGetTitle")));
    plugin.run = reinterpret_cast<FilterProcProc>(
        reinterpret_cast<void*>(GetProcAddress(plugin.module, "FilterProc")));
    plugin.options = reinterpret_cast<FilterOptionProc>(
        reinterpret_cast<void*>(GetProcAddress(plugin.module, "FilterOption")));
    EXPECT_NE(nullptr, plugin.get_title);
    EXPECT_NE(nullptr, plugin.run);
    return plugin;
}

// Deletes the contents depth first, then the folder itself, since RemoveDirectoryA takes only an
// empty one. dir must end in a backslash. A folder that does not exist is passed over quietly.
void RemoveTree(const std::string& dir)
{
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((dir + "*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!strcmp(data.cFileName, ".") || !strcmp(data.cFileName, "..")) continue;
            std::string path = dir + data.cFileName;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path + "\\");
            } else {
                // DeleteFileA refuses read-only files, so the attribute is reset first.
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(search, &data));
        // Closed before the folder is removed, because an open search handle keeps the folder in
        // use.
        FindClose(search);
    }
    SetFileAttributesA(dir.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(dir.c_str());
}

// The name joins process id, test and purpose, so process 1234 running Suite.Case with name
// "settings" gets "zq_1234_Suite.Case.settings\". Outside a running test, "x" stands in for the
// test name.
std::string MakeScratchDir(const std::string& name)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test_name = info ? std::string(info->test_suite_name()) + "." + info->name() : "x";
    for (char& c : test_name)
        if (c == '/') c = '_';
    char pid[32];
    snprintf(pid, sizeof pid, "%lu", GetCurrentProcessId());
    std::string dir = std::string(temp) + "zq_" + pid + "_" + test_name + "." + name + "\\";
    // Clears what an earlier call with the same name left, since CreateDirectoryA fails on an
    // existing folder.
    RemoveTree(dir);
    EXPECT_TRUE(CreateDirectoryA(dir.c_str(), nullptr)) << dir;
    return dir;
}

std::string InstallPluginCopy(const std::string& name, const char* file_name)
{
    std::string dir = MakeScratchDir(name);
    EXPECT_TRUE(CopyFileA((ProgramDir() + file_name).c_str(), (dir + file_name).c_str(), FALSE))
        << file_name;
    EXPECT_TRUE(CreateDirectoryA((dir + "zq_mesh").c_str(), nullptr));
    return dir;
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << path;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // Compared after the handle is closed, so a short write fails the test without leaving the
    // file open.
    ASSERT_EQ(bytes.size(), written);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    // A missing file and an empty one both give an empty vector; StateOf keeps a separate exists
    // flag to tell them apart.
    if (file == INVALID_HANDLE_VALUE) return bytes;
    bytes.resize(GetFileSize(file, nullptr));
    DWORD read = 0;
    if (!bytes.empty()) ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    // Cut to what was actually read, so a failed read gives no bytes.
    bytes.resize(read);
    return bytes;
}

void WriteSettings(const std::string& settings_dir, int32_t red, int32_t green, int32_t blue,
                   const std::string& pattern_name)
{
    WriteFileBytes(settings_dir + kSettingsFileName,
                   kit::BytesOf(kit::SettingsRecord(red, green, blue, pattern_name)));
}

MeshSettings ReadSettings(const std::string& settings_dir)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(settings_dir + kSettingsFileName);
    EXPECT_EQ(sizeof(MeshSettings), bytes.size());
    // The size is checked before conversion, so RecordOf gets only bytes of exactly one record.
    return bytes.size() == sizeof(MeshSettings) ? kit::RecordOf(bytes) : MeshSettings{};
}

// The image of the run in progress, null outside RunFilterOn. There is one slot, so runs must not
// overlap.
static kit::MemoryImage* filtered_image = nullptr;

static int ReadRow(int32_t row, int32_t, int32_t, uint8_t* buffer, int32_t)
{
    kit::CopyRowToBuffer(*filtered_image, row, buffer);
    return 0;
}

static int WriteRow(int32_t row, int32_t, int32_t, uint8_t* buffer, int32_t)
{
    kit::CopyBufferToRow(*filtered_image, row, buffer);
    return 0;
}

int RunFilterOn(const LoadedPlugin& plugin, HWND window, kit::MemoryImage& image, const std::string& settings_dir)
{
    filtered_image = &image;
    FilterImageInfo info = {image.width, image.height};
    RowProc read_cell = ReadRow;
    RowProc write_cell = WriteRow;
    // The write callback is passed before the read callback, each by address; the two locals live
    // until run returns.
    int result = plugin.run(window, &info, &write_cell, &read_cell, settings_dir.c_str());
    filtered_image = nullptr;
    return result;
}

// Shared by all recording windows, so read it before creating the next one.
static std::vector<RecordedMessage> recorded_messages;

std::vector<RecordedMessage>& RecordedMessages() { return recorded_messages; }

static LRESULT CALLBACK RecordingWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_USER) {
        recorded_messages.push_back({wparam, lparam});
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

HWND CreateRecordingWindow()
{
    static ATOM window_class = 0;
    // The class is registered once per process, as registering the same name again would fail.
    if (!window_class) {
        WNDCLASSA description = {};
        description.lpfnWndProc = RecordingWindowProc;
        description.hInstance = GetModuleHandleA(nullptr);
        description.lpszClassName = "zq_recording_window";
        window_class = RegisterClassA(&description);
    }
    recorded_messages.clear();
    return CreateWindowExA(0, "zq_recording_window", "host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

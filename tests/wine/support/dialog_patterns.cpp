/*
 * Builds bitmap files in memory, gives a test its own loaded copy of the plug-in, and reads
 * folders and files back for comparison. CopyPlugin and UnloadPlugin are a pair: the first makes a
 * scratch folder, copies the DLL in and loads it, the second frees the module and deletes the
 * folder. StateOf takes a snapshot of a file, and SameState compares two of them, usually from
 * before and after a step.
 */
#include "support/dialog_patterns.h"

#include "tests/kit/bmp_builder.h"

#include <gtest/gtest.h>

#include <cstdio>

std::vector<uint8_t> MakePatternBmp(int32_t width, int32_t height, uint16_t bits,
                                    const std::vector<uint32_t>& palette,
                                    const std::function<uint32_t(int32_t x, int32_t y)>& pixel)
{
    kit::BmpPicture picture;
    picture.width = width;
    picture.height = height;
    picture.bits = bits;
    if (bits <= 8) {
        // Above 8 bits the palette argument is ignored. A two-entry palette at 1 bit gives
        // colors_used 2.
        picture.palette = palette;
        picture.colors_used = static_cast<uint32_t>(palette.size());
    }
    picture.pixels = kit::PixelsOf(width, height, pixel);
    return kit::BmpBytes(picture);
}

PluginCopy CopyPlugin(const std::string& name, int patterns)
{
    PluginCopy copy;
    copy.dir = MakeScratchDir(name);
    copy.pattern_dir = copy.dir + "zq_mesh\\";
    // With patterns 0, pattern_dir still names the folder but nothing is created there.
    if (patterns) EXPECT_TRUE(CreateDirectoryA(copy.pattern_dir.c_str(), nullptr));
    // A name of its own, so the loader never hands back a module already loaded.
    char file[64];
    snprintf(file, sizeof file, "zqm_%lu_%s.dll", GetCurrentProcessId(), name.c_str());
    const std::string path = copy.dir + file;
    EXPECT_TRUE(CopyFileA((ProgramDir() + "ZQ_MESH.dll").c_str(), path.c_str(), FALSE)) << path;
    copy.plugin.module = LoadLibraryA(path.c_str());
    EXPECT_NE(nullptr, copy.plugin.module) << path;
    if (copy.plugin.module)
        copy.plugin.options = reinterpret_cast<FilterOptionProc>(
            reinterpret_cast<void*>(GetProcAddress(copy.plugin.module, "FilterOption")));
    EXPECT_NE(nullptr, copy.plugin.options);
    return copy;
}

void UnloadPlugin(PluginCopy& copy)
{
    // The module is freed first, because Windows does not delete a DLL that is still loaded.
    if (copy.plugin.module) FreeLibrary(copy.plugin.module);
    copy.plugin = {};
    RemoveTree(copy.dir);
}

std::vector<std::string> SearchOrder(const std::string& pattern_dir)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((pattern_dir + "*.bmp").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.emplace_back(data.cFileName);
    while (FindNextFileA(search, &data));
    FindClose(search);
    return names;
}

FileState StateOf(const std::string& path)
{
    FileState state;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A missing file keeps the default fields, so two snapshots of a missing file compare equal.
    if (file == INVALID_HANDLE_VALUE) return state;
    state.exists = true;
    GetFileTime(file, nullptr, nullptr, &state.written);
    CloseHandle(file);
    state.bytes = ReadFileBytes(path);
    return state;
}

bool SameState(const FileState& a, const FileState& b)
{
    return a.exists == b.exists && a.bytes == b.bytes &&
           CompareFileTime(&a.written, &b.written) == 0;
}

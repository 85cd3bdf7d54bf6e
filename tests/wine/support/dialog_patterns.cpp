#include "support/dialog_patterns.h"

#include <gtest/gtest.h>

#include <cstring>

static void PutLe(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<uint8_t> MakePatternBmp(int32_t width, int32_t height, uint16_t bits,
                                    const std::vector<uint32_t>& palette,
                                    const std::function<uint32_t(int32_t x, int32_t y)>& pixel)
{
    const uint32_t stride = (static_cast<uint32_t>(width) * bits + 31) / 32 * 4;
    const uint32_t table = bits <= 8 ? 4 * static_cast<uint32_t>(palette.size()) : 0;
    const uint32_t offset = 14 + 40 + table;
    std::vector<uint8_t> out(offset + stride * static_cast<uint32_t>(height), 0);
    out[0] = 'B';
    out[1] = 'M';
    PutLe(out, 2, static_cast<uint32_t>(out.size()), 4);
    PutLe(out, 10, offset, 4);
    PutLe(out, 14, 40, 4);                                  // header size
    PutLe(out, 18, static_cast<uint32_t>(width), 4);
    PutLe(out, 22, static_cast<uint32_t>(height), 4);       // bottom-up
    PutLe(out, 26, 1, 2);                                   // planes
    PutLe(out, 28, bits, 2);
    PutLe(out, 46, bits <= 8 ? static_cast<uint32_t>(palette.size()) : 0, 4);  // colours used
    for (size_t i = 0; bits <= 8 && i < palette.size(); ++i) {
        out[54 + 4 * i] = static_cast<uint8_t>(palette[i]);            // blue
        out[54 + 4 * i + 1] = static_cast<uint8_t>(palette[i] >> 8);   // green
        out[54 + 4 * i + 2] = static_cast<uint8_t>(palette[i] >> 16);  // red
    }
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = out.data() + offset + stride * static_cast<uint32_t>(height - 1 - y);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t value = pixel(x, y);
            if (bits == 24) {
                row[3 * x] = static_cast<uint8_t>(value);
                row[3 * x + 1] = static_cast<uint8_t>(value >> 8);
                row[3 * x + 2] = static_cast<uint8_t>(value >> 16);
            } else {
                const int per_byte = 8 / bits;
                const int shift = 8 - bits * (x % per_byte + 1);
                row[x / per_byte] |= static_cast<uint8_t>(value << shift);
            }
        }
    }
    return out;
}

PluginCopy CopyPlugin(const std::string& name, int patterns)
{
    PluginCopy copy;
    copy.dir = MakeScratchDir(name);
    copy.pattern_dir = copy.dir + "zq_mesh\\";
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

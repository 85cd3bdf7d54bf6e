// Helpers shared by the native tests: scratch folders, bitmap files built in
// memory, and a host that feeds FilterProc from an image held in memory.
#pragma once

#include "plugin/filter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A fresh empty folder for one test; the text ends in a slash.
std::string MakeScratchDir(const std::string& name);
void WriteFileBytes(const std::string& path, const Bytes& bytes);
Bytes ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);
// The names in a folder, "." and ".." left out, in no particular order.
std::vector<std::string> FolderEntries(const std::string& dir);

// A bitmap file: 14-byte file header, 40-byte info header, colour table
// (4 bytes an entry), rows bottom-up padded to 4 bytes. pixel(x, y) gives the
// index (1, 4, 8 bits) or the 0xRRGGBB colour (24 bits) of picture pixel
// (x, y), y = 0 the top row.
struct BmpPicture {
    int32_t width = 1;
    int32_t height = 1;
    uint16_t bits = 24;
    std::vector<uint32_t> palette;  // 0xRRGGBB per entry
    uint32_t colors_used = 0;
    uint32_t compression = 0;
    std::function<uint32_t(int32_t x, int32_t y)> pixel = [](int32_t, int32_t) { return 0u; };
};
Bytes MakeBmp(const BmpPicture& picture);

// The module folder of the native plug-in: a scratch folder with a zq_mesh
// sub-folder; module_dir is pointed at it.
std::string UseScratchModuleDir(const std::string& name);

// Writes a settings file: colour and pattern name, everything else zero.
void WriteSettings(const std::string& settings_dir, int32_t red, int32_t green, int32_t blue,
                   const std::string& pattern_name);

// A host image in memory and everything FilterProc did to it.
struct MemoryHost {
    int32_t width = 0;
    int32_t height = 0;
    Bytes pixels;  // rows top to bottom, 3 bytes a pixel, blue first
    struct Call {
        char kind;  // 'r' read, 'w' write
        int32_t row, x_first, x_last, extra;
        const uint8_t* buffer;
    };
    std::vector<Call> calls;
    struct Message {
        uint32_t message;
        uintptr_t wparam;
        intptr_t lparam;
        size_t calls_before;  // how many callbacks had run when it came
    };
    std::vector<Message> messages;
};

// Fills the image with a pattern of its own so that untouched pixels show.
void FillTestImage(MemoryHost& host, int32_t width, int32_t height);
// Runs FilterProc over host's image with settings from settings_dir.
int RunFilter(MemoryHost& host, const std::string& settings_dir);

// Pattern files and plug-in copies for the dialog tests: each test gets a
// module folder of its own with a fresh copy of the plug-in, so module-wide
// state starts as it does after loading, and a pattern folder it fills.
#pragma once

#include "support/plugin.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A bitmap file at 1, 4, 8 or 24 bits (the kit's plain form, with colours used
// set to the palette's size). pixel(x, y) gives the palette index, or 0xRRGGBB
// at 24 bits, of picture pixel (x, y), y = 0 the top row.
std::vector<uint8_t> MakePatternBmp(int32_t width, int32_t height, uint16_t bits,
                                    const std::vector<uint32_t>& palette,
                                    const std::function<uint32_t(int32_t x, int32_t y)>& pixel);

// A module folder with the plug-in copied in under a name of its own; with
// patterns 1 it also holds an empty zq_mesh folder.
struct PluginCopy {
    std::string dir;          // ends in a backslash
    std::string pattern_dir;  // dir + "zq_mesh\"
    LoadedPlugin plugin;
};
PluginCopy CopyPlugin(const std::string& name, int patterns = 1);
void UnloadPlugin(PluginCopy& copy);

// The names of the pattern folder in the order the directory search gives them.
std::vector<std::string> SearchOrder(const std::string& pattern_dir);

// The file's content and last write time, to show that nothing touched it.
struct FileState {
    std::vector<uint8_t> bytes;
    FILETIME written = {};
    bool exists = false;
};
FileState StateOf(const std::string& path);
bool SameState(const FileState& a, const FileState& b);

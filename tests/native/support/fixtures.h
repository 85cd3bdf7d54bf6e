// Helpers shared by the native tests: scratch folders, the module folder, and
// a host that feeds FilterProc from an image held in memory.
#pragma once

#include "plugin/filter.h"
#include "tests/kit/bmp_builder.h"
#include "tests/kit/memory_image.h"

#include <cstdint>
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

// Makes folder the current folder while it lives and goes back to the one
// before when it ends, also when an assertion ends the test early; `entered`
// says whether the change worked.
struct InCurrentFolder {
    explicit InCurrentFolder(const std::string& folder);
    ~InCurrentFolder();
    char previous[4096];
    bool entered;
};

// The names the platform's directory search reports for pattern, in its order.
std::vector<std::string> SearchNames(const std::string& pattern);

// An output file in memory for the positioned writers: the write numbered
// fail_at (0 the first) fails; PositionedWrite is their write function.
struct PositionedFile {
    Bytes bytes;
    int writes = 0;
    int fail_at = -1;
    uint64_t bytes_written = 0;
};
int PositionedWrite(void* context, uint64_t offset, const uint8_t* data, size_t size);
// Reads back what the writes left; 0 past the end.
int PositionedRead(void* context, uint64_t offset, uint8_t* data, size_t size);

// The module folder of the native plug-in: a scratch folder with a zq_mesh
// sub-folder; module_dir is pointed at it.
std::string UseScratchModuleDir(const std::string& name);

// Writes a settings file: colour and pattern name, everything else zero.
void WriteSettings(const std::string& settings_dir, int32_t red, int32_t green, int32_t blue,
                   const std::string& pattern_name);

// Runs FilterProc over the image with settings from settings_dir, through
// callbacks that log each call in image.calls and a host window that logs
// each message in image.messages.
int RunFilter(kit::MemoryImage& image, const std::string& settings_dir);

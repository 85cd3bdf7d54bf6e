// Loading the plug-in as an image editor does, and finding its exports.
#pragma once

#include "plugin/module.h"

#include <cstdint>

// The plug-in's functions use the C calling convention; only 32-bit Windows
// has another one to tell it from.
#if defined(_WIN32)
#define ZQ_CDECL __cdecl
#else
#define ZQ_CDECL
#endif

struct FilterImageInfo {
    int32_t width;
    int32_t height;
};

// The plug-in's row callbacks and exports. The window is the host window that
// receives the progress messages.
typedef int(ZQ_CDECL* RowProc)(int32_t row, int32_t x_first, int32_t x_last, uint8_t* pixels,
                               int32_t extra);
typedef int(ZQ_CDECL* FilterGetTitleProc)(void* first, char* title, int32_t* third, int32_t* fourth);
typedef int(ZQ_CDECL* FilterProcProc)(void* window, const FilterImageInfo* image, RowProc* write_cell,
                                      RowProc* read_cell, const char* settings_dir);
typedef int(ZQ_CDECL* FilterOptionProc)(void* parent, const char* settings_dir);

struct HostPlugin {
    void* module;  // the loaded module; null when none
    char path[kPathSize];
};

// Loads the plug-in file at path (absolute). 0 with a message when the file is
// missing or cannot be loaded.
int LoadHostPlugin(const char* path, HostPlugin* plugin);
// The export of that name; null with a message naming it when there is none.
void* FindPluginExport(const HostPlugin& plugin, const char* name);
void UnloadHostPlugin(HostPlugin* plugin);

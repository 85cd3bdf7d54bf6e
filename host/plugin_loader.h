// Loading the plug-in as an image editor does, and finding its exports.
#pragma once

#include "plugin/module.h"

#include <windows.h>

#include <cstdint>

struct FilterImageInfo {
    int32_t width;
    int32_t height;
};

// The plug-in's row callbacks and exports, all with the C calling convention.
typedef int(__cdecl* RowProc)(int32_t row, int32_t x_first, int32_t x_last, uint8_t* pixels,
                              int32_t extra);
typedef int(__cdecl* FilterGetTitleProc)(void* first, char* title, int32_t* third, int32_t* fourth);
typedef int(__cdecl* FilterProcProc)(HWND window, const FilterImageInfo* image, RowProc* write_cell,
                                     RowProc* read_cell, const char* settings_dir);
typedef int(__cdecl* FilterOptionProc)(HWND parent, const char* settings_dir);

struct HostPlugin {
    HMODULE module;
    char path[kPathSize];
};

// Loads the plug-in file at path (absolute). 0 with a message when the file is
// missing or cannot be loaded.
int LoadHostPlugin(const char* path, HostPlugin* plugin);
// The export of that name; null with a message naming it when there is none.
void* FindPluginExport(const HostPlugin& plugin, const char* name);
void UnloadHostPlugin(HostPlugin* plugin);

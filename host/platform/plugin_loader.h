// Loading the plug-in as an image editor does, and finding its exports.
#pragma once

#include "include/zq_mesh.h"
#include "platform/paths.h"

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

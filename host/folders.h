// Where the plug-in and the settings are: defaults, and given paths made
// absolute in the form the plug-in expects.
#pragma once

#include "plugin/module.h"

// Length of the folder part of path, its last backslash included (0 when
// there is none). Walks whole characters, so that the trail byte of a
// double-byte character is never taken for a backslash.
size_t FolderLengthOf(const char* path);

// Folder of zqhost.exe with its trailing backslash.
int HostProgramDir(char (&dir)[kPathSize]);

// The plug-in file: the given path made absolute, or ZQ_MESH.dll beside
// zqhost.exe. 0 with a message when the path does not fit.
int ResolvePluginPath(const char* given, char (&path)[kPathSize]);

// Points module_dir at the plug-in file's folder, where the plug-in looks for
// its patterns, so that zqhost's own copy of the pattern code finds the same
// files. 0 when the path has no folder part.
int UsePluginFolder(const char* plugin_path);

// The settings folder, absolute and ending in a backslash: the given one, or
// %APPDATA%\zq_mesh\. The folder is created when missing if create is 1; the
// default folder is always created. 0 with a message when it cannot be had.
int ResolveSettingsDir(const char* given, int create, char (&dir)[kPathSize]);

// The settings folder at most this long, so that it and "zq_mesh.dat" fit the
// plug-in's 255-character paths.
constexpr size_t kSettingsDirMaxLength = kPathSize - 1 - (sizeof "zq_mesh.dat" - 1);

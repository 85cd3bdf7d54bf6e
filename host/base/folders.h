// Where the plug-in and the settings are: defaults, and given paths in the
// form the plug-in expects, over the platform's folders
// (host/platform/system_folders.h).
#pragma once

#include "platform/paths.h"

// The plug-in file: the given path (absolute on Windows, as given natively),
// or the default one. 0 with a message when the path does not fit.
int ResolvePluginPath(const char* given, char (&path)[kPathSize]);

// Points module_dir at the plug-in file's folder (the current folder for a
// bare file name), where the plug-in looks for its patterns, so that
// zqhost's own copy of the pattern code finds the same files. 0 when the
// folder does not fit.
int UsePluginFolder(const char* plugin_path);

// The settings folder, ending in the separator: the given one, or the user's
// own (%APPDATA%\zq_mesh\ on Windows, $XDG_CONFIG_HOME/zq_mesh/ natively).
// The folder is created when missing if create is 1; the default folder is
// always created. 0 with a message when it cannot be had.
int ResolveSettingsDir(const char* given, int create, char (&dir)[kPathSize]);
// The same folder for reading only (a dry run): nothing is made.
int LookUpSettingsDir(const char* given, char (&dir)[kPathSize]);

// The settings folder at most this long, so that it and "zq_mesh.dat" fit the
// plug-in's 255-character paths.
constexpr size_t kSettingsDirMaxLength = kPathSize - 1 - (sizeof "zq_mesh.dat" - 1);

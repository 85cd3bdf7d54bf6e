// Where the plug-in and the settings are: defaults, and given paths in the
// form the plug-in expects. folders.cpp holds what both hosts share; the
// platform (host/win32/folders_win32.cpp, host/posix/folders_posix.cpp) gives
// the rest.
#pragma once

#include "plugin/module.h"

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

// The settings folder at most this long, so that it and "zq_mesh.dat" fit the
// plug-in's 255-character paths.
constexpr size_t kSettingsDirMaxLength = kPathSize - 1 - (sizeof "zq_mesh.dat" - 1);

// The platform's part.

// Length of the folder part of path, its last separator included (0 when
// there is none). On Windows it walks whole characters, so that the trail
// byte of a double-byte character is never taken for a backslash.
size_t FolderLengthOf(const char* path);

// The given path in the form the host passes on: made absolute on Windows,
// as given natively. 0 when it does not fit.
int FullPathOf(const char* given, char (&path)[kPathSize]);

// The plug-in file zqhost loads when --plugin is not given. 0 with a message
// when it cannot be told.
int DefaultPluginPath(char (&path)[kPathSize]);

// The user's own settings folder, without its trailing separator. 0 with a
// message when it cannot be told.
int DefaultSettingsFolder(char (&dir)[kPathSize]);

// Makes the folder (with or without its trailing separator), and the folders
// above it, when missing: natively for the user alone when owner_only is 1,
// as the user's settings are. `what` names it in the messages ("settings
// folder"). 0 with a message when it cannot be had or is a file.
int EnsureFolder(const char* folder, const char* what, int owner_only);

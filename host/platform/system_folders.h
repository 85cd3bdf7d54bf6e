// Folders as the system has them: the parts of a path, full paths, the
// default plug-in file and settings folder, and making folders.
#pragma once

#include "platform/paths.h"

#include <cstddef>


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

// The user's own pattern folder, ending in the separator:
// $XDG_DATA_HOME/zq_mesh/patterns/ natively (~/.local/share/... when that is
// unset or not absolute), %APPDATA%\zq_mesh\patterns\ on Windows. It need not
// exist. 0, without a message, when it cannot be told (no home folder).
int OwnPatternFolder(char (&dir)[kPathSize]);

// Makes the folder (with or without its trailing separator), and the folders
// above it, when missing: natively for the user alone when owner_only is 1,
// as the user's settings are. `what` names it in the messages ("settings
// folder"). 0 with a message when it cannot be had or is a file.
int EnsureFolder(const char* folder, const char* what, int owner_only);

// A settings folder of the run's own, for pattern and colour given on the
// command line: the plug-in reads its settings file, and the user's stays as
// it is.
#pragma once

#include "plugin/module.h"

// Makes a fresh folder in the system's temporary folder and saves
// mesh_settings into it; dir is its path, ending in the separator. The folder
// goes again in EndRunSettings, or when an interrupt (Ctrl+C, closing the
// console, natively also SIGTERM) ends the program first. 0 with a message
// when it cannot be made.
int BeginRunSettings(char (&dir)[kPathSize]);
// Removes the folder with its files; nothing when there is none.
void EndRunSettings();

// The platform's part (host/win32, host/posix).

// Makes a folder no other run uses in the system's temporary folder; dir is
// its path, ending in the separator. 0 with a message when it cannot.
int MakeRunFolder(char (&dir)[kPathSize]);
// Removes every file in the folder (the settings file, and whatever the
// plug-in might have left beside it), then the folder.
void RemoveRunFolder(const char* dir);

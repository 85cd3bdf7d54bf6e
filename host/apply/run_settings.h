// A settings folder of the run's own, for pattern and colour given on the
// command line: the plug-in reads its settings file, and the user's stays as
// it is.
#pragma once

#include "platform/paths.h"

// Makes a fresh folder in the system's temporary folder and saves
// mesh_settings into it; dir is its path, ending in the separator. The folder
// goes again in EndRunSettings, or when an interrupt (Ctrl+C, closing the
// console, natively also SIGTERM) ends the program first. 0 with a message
// when it cannot be made.
int BeginRunSettings(char (&dir)[kPathSize]);
// Removes the folder with its files; nothing when there is none.
void EndRunSettings();

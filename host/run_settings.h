// A settings folder of the run's own, for pattern and colour given on the
// command line: the plug-in reads its settings file, and the user's stays as
// it is.
#pragma once

#include "plugin/module.h"

// Makes a fresh folder in the system's temporary folder and saves
// mesh_settings into it; dir is its path, ending in a backslash. The folder
// goes again in EndRunSettings, or when Ctrl+C (or closing the console) ends
// the program first. 0 with a message when it cannot be made.
int BeginRunSettings(char (&dir)[kPathSize]);
// Removes the folder with its files; nothing when there is none.
void EndRunSettings();

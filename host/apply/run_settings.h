// A settings folder of the run's own, for pattern and colour given on the
// command line: the plug-in reads its settings file, and the user's stays as
// it is. For a pattern from elsewhere than the plug-in's folder it also holds
// the plug-in and that pattern.
#pragma once

#include "platform/paths.h"

// Makes a fresh folder in the system's temporary folder and saves
// mesh_settings into it; dir is its path, ending in the separator. The folder
// goes again in EndRunSettings, or when an interrupt (Ctrl+C, closing the
// console, natively also SIGTERM) ends the program first. 0 with a message
// when it cannot be made.
int BeginRunSettings(char (&dir)[kPathSize]);
// For a pattern from outside the plug-in's folder: puts the plug-in file
// (plugin_path) into the run's folder, and the pattern file (source) into
// the zq_mesh folder beside it under name, so that the plug-in loaded from
// there finds it as one of its own; the plug-in's own folder is left as it
// is. run_plugin is the path to load (it may be plugin_path's own buffer).
// 0 with a message when it cannot.
int PlacePatternInRun(const char* plugin_path, const char* source, const char* name, char (&run_plugin)[kPathSize]);
// Removes the folder with its files; nothing when there is none.
void EndRunSettings();

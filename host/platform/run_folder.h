// A folder of the run's own in the system's temporary folder, for the run's
// settings (host/apply/run_settings.h).
#pragma once

#include "platform/paths.h"


// Makes a folder no other run uses in the system's temporary folder; dir is
// its path, ending in the separator. 0 with a message when it cannot.
int MakeRunFolder(char (&dir)[kPathSize]);
// Puts the file source at destination (both full paths; the destination's
// folder exists): natively a symbolic link, which the plug-in's loader takes
// as a file of the destination's folder; on Windows a hard link, or a copy
// where the two lie on different volumes. 0 with a message when it cannot.
int PlaceFileInRunFolder(const char* source, const char* destination);
// Makes a folder inside the run's folder (dir ends in the separator, name
// without one); path is its path ending in the separator. 0 with a message
// when it cannot.
int MakeRunSubfolder(const char* dir, const char* name, char (&path)[kPathSize]);
// Removes every file in the folder and in its folders one level down (the
// settings file, the plug-in's link and its pattern folder, and whatever the
// plug-in might have left), those folders, then the folder.
void RemoveRunFolder(const char* dir);

// A folder of the run's own in the system's temporary folder, for the run's
// settings (host/apply/run_settings.h).
#pragma once

#include "platform/paths.h"


// Makes a folder no other run uses in the system's temporary folder; dir is
// its path, ending in the separator. 0 with a message when it cannot.
int MakeRunFolder(char (&dir)[kPathSize]);
// Removes every file in the folder (the settings file, and whatever the
// plug-in might have left beside it), then the folder.
void RemoveRunFolder(const char* dir);

// The plug-in's set-up dialog over a window of zqhost's own: Windows only
// (host/platform/win32/options_dialog.cpp), as the dialog is Windows code.
#pragma once

#include "include/zq_mesh.h"

// Runs options (the plug-in's FilterOption) with settings_dir over a parent
// window and stores what it gave in *result. 0 with a message when no window
// can be had (under Wine, when there is no display).
int ShowOptionsDialog(FilterOptionProc options, const char* settings_dir, int* result);

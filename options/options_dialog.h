// The pattern options dialog "zq_mesh" and the plug-in's set-up call.
#pragma once

#include "include/zq_mesh.h"

#include <windows.h>

#include <type_traits>

// The host's set-up call: lists the pattern files, reads the settings, runs
// the dialog over the host's window `parent` and saves the settings after OK.
// 0 when there is no pattern file (or no memory for the list), without reading
// anything or showing a dialog; 1 otherwise, confirmed or not.
extern "C" int ZQ_MESH_CDECL FilterOption(void* parent, const char* settings_dir);
// Exactly the type of the host interface (as FilterGetTitle's in plugin/title.h).
static_assert(std::is_same<decltype(&FilterOption), FilterOptionProc>::value,
              "FilterOption has the type hosts call");

// Answers 0 to every message, so no control gets the initial focus.
INT_PTR CALLBACK OptionsDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The two owner-drawn buttons: the colour swatch and the pattern preview.
void DrawOptionsItem(HWND dialog, const DRAWITEMSTRUCT* item);

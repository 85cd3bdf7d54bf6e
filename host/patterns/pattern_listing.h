// zqhost patterns: the listing of the pattern folders on stdout.
#pragma once

#include "host/patterns/pattern_choice.h"

// 1 when name is mesh_settings.pattern_name, compared as the dialog does:
// whole, letter case counting.
int IsPatternOfSettings(const char* name);

// Prints a line per pattern file of the plug-in's folder, then of the user's
// own (when it holds any), with its size, bits per pixel and share of ink, or
// why the plug-in cannot read it; the pattern of the settings is marked
// where the plug-in takes it from (its own folder first). settings_file names
// where the settings came from.
void PrintPatternListing(const PatternFolderList& shipped, const PatternFolderList& own, const char* settings_file);

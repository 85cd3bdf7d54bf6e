// zqhost patterns: the listing of the pattern library on stdout.
#pragma once

// 1 when name is mesh_settings.pattern_name, compared as the dialog does:
// whole, letter case counting.
int IsPatternOfSettings(const char* name);

// Prints a line per name of pattern_library (built), with its size, bits per
// pixel and share of ink, or why the plug-in cannot read it; the pattern of
// the settings is marked. settings_file names where the settings came from.
void PrintPatternListing(const char* settings_file);

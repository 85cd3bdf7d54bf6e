// Module-wide state set when the module is attached, and the path rule.
#pragma once

#include <cstddef>

// Paths are built in buffers of this size: at most 255 characters and the NUL.
constexpr size_t kPathSize = 256;

// Handle of this module (its resources live there); null in the native build.
extern void* module_instance;
// Folder of the module file with its trailing separator (a backslash on
// Windows, '/' natively); empty when unknown.
extern char module_dir[kPathSize];

// The folder of the pattern files beside the module, as a path part.
#if defined(_WIN32)
constexpr char kPatternFolder[] = "zq_mesh\\";
#else
constexpr char kPatternFolder[] = "zq_mesh/";
#endif

// Copy of the settings folder the host gave the options dialog last; the
// colour picker keeps its custom colours there.
extern char remembered_settings_dir[kPathSize];

// Joins the texts into path. 0 when the joined text would not fit 255
// characters; path then holds an empty text and nothing was read past the
// terminator of any part or past kPathSize bytes of it.
int BuildPath(char (&path)[kPathSize], const char* first, const char* second,
              const char* third = "");

// BuildPath for a file in folder. An empty folder (none known, or one too long
// to keep) is no file at all rather than one in the current folder: 0, and an
// empty path, as when the joined text does not fit.
int BuildPathInFolder(char (&path)[kPathSize], const char* folder, const char* second,
                      const char* third = "");

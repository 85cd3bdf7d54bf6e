// Module-wide state set when the module is attached.
#pragma once

#include "platform/paths.h"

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

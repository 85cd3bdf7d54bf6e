// The pattern folder beside the module, and the pattern that the settings
// select from it.
#pragma once

#include "pattern/dib.h"
#include "platform/paths.h"

#include <cstdint>

// "<module_dir>zq_mesh\<name>" ('/' natively). 0, and an empty path, when the
// module's folder is unknown (an empty module_dir would make it a path in the
// current folder) or the path does not fit. With an empty name it is the
// folder itself, as the pattern library searches it.
int PatternFolderPath(char (&path)[kPathSize], const char* name);

// Loads the pattern that mesh_settings names from the pattern folder as a
// 24-bit dib (converted when needed), its width and height (both at least 1)
// into *width and *height. Null when it cannot be had, when the name is not a
// plain file name (IsPlainFileName), and when the module's folder is unknown:
// the pattern is then looked for nowhere else.
PackedDib* LoadSelectedPattern(int32_t* width, int32_t* height);

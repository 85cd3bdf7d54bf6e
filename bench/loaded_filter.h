// The filter run of a built or installed libzq_mesh.so, loaded as a host
// loads it, for the bench to time beside the linked core.
#pragma once

#include "include/zq_mesh.h"

#include <string>

// Copies the library at library_path into module_folder, whose zq_mesh/
// holds the bench's patterns, and opens the copy, so that the installed
// folder is left as it is and the copy finds the bench's patterns beside it.
// Gives its FilterProc; null, with the reason on stderr, when that fails.
FilterProcProc LoadFilterFromLibrary(const char* library_path, const std::string& module_folder);

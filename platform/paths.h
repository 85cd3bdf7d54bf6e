// The path rule of the platform-free parts: paths are built by joining texts
// into buffers of a fixed size, and a path that does not fit is no path.
#pragma once

#include <cstddef>

// Paths are built in buffers of this size: at most 255 characters and the NUL.
constexpr size_t kPathSize = 256;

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

// Making a folder with the folders above it, natively.
#pragma once

#include <sys/types.h>

// Makes path and every missing folder above it with mode (less the umask).
// 1 when path is a folder afterwards; otherwise 0 with the errno of the
// failure in *error (ENOTDIR when path, or a folder above it, is a file).
int MakeFolders(const char* path, mode_t mode, int* error);

// 1 when path names a folder (a symbolic link to one counts).
int IsFolder(const char* path);

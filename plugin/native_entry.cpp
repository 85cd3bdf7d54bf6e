// The native library's start-up: module_dir is the folder of the library file,
// asked of the loader (dladdr) when the library is loaded.
#include "plugin/module.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>

// The folder of library_file as an absolute path (symbolic links in it
// resolved) with a trailing '/', or an empty text when it cannot be told or
// does not fit the destination (the core then finds no patterns). It is made
// absolute now, at load time, so that a relative path the host opened the
// library by keeps naming the same folder after the host changes its current
// folder.
static void ComputeNativeModuleDir(const char* library_file, char (&destination)[kPathSize])
{
    destination[0] = '\0';
    const char* slash = strrchr(library_file, '/');
    char folder[PATH_MAX] = ".";
    if (slash) {
        size_t folder_length = static_cast<size_t>(slash - library_file) + 1;
        if (folder_length >= sizeof folder) return;
        memcpy(folder, library_file, folder_length);
        folder[folder_length] = '\0';
    }
    char* absolute = realpath(folder, nullptr);
    if (!absolute) return;
    size_t length = strlen(absolute);
    // "/" alone already ends in the separator.
    size_t separator = absolute[length - 1] == '/' ? 0 : 1;
    if (length + separator < kPathSize) {
        memcpy(destination, absolute, length);
        if (separator) destination[length] = '/';
        destination[length + separator] = '\0';
    }
    free(absolute);
}

// Runs when the library is loaded, before dlopen returns.
__attribute__((constructor)) static void StartNativeLibrary()
{
    Dl_info info = {};
    if (dladdr(reinterpret_cast<void*>(&StartNativeLibrary), &info) && info.dli_fname)
        ComputeNativeModuleDir(info.dli_fname, module_dir);
}

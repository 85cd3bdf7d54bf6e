#include "host/platform/posix/make_folders.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <sys/stat.h>

int IsFolder(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

int MakeFolders(const char* path, mode_t mode, int* error)
{
    char partial[PATH_MAX];
    size_t length = strlen(path);
    if (length == 0 || length >= sizeof partial) {
        *error = length == 0 ? ENOENT : ENAMETOOLONG;
        return 0;
    }
    memcpy(partial, path, length + 1);
    // Each folder from the top down; one that is there already is passed,
    // and the first that cannot be had ends it.
    for (size_t i = 1; i <= length; ++i) {
        if ((partial[i] != '/' && partial[i] != '\0') || partial[i - 1] == '/') continue;
        char kept = partial[i];
        partial[i] = '\0';
        *error = mkdir(partial, mode) != 0 && errno != EEXIST ? errno : IsFolder(partial) ? 0 : ENOTDIR;
        partial[i] = kept;
        if (*error) return 0;
    }
    return 1;
}

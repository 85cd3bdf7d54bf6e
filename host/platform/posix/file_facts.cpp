#include "host/platform/file_facts.h"

#include <sys/stat.h>

int PathExists(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0;
}

// Read-only as Windows sees a file: no write permission bit for anyone. The
// owner's rights are not asked, since root may write any file.
int IsReadOnlyFile(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode) && !(info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH));
}

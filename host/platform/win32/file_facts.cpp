#include "host/platform/file_facts.h"

#include <windows.h>

int PathExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// A missing file has no attributes (INVALID_FILE_ATTRIBUTES has every bit
// set, the read-only one too), so only an existing file can be the read-only one.
int IsReadOnlyFile(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

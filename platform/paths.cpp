/*
 * Joins up to three texts from left to right into a fixed buffer; a part that does not fit whole
 * fails the join and empties the path.
 */
#include "platform/paths.h"

#include <cstring>

static int AppendPart(char (&path)[kPathSize], size_t& used, const char* part)
{
    size_t length = strnlen(part, kPathSize);
    // used never passes 255, so this cannot wrap: after 250 characters, five more fit.
    if (length > kPathSize - 1 - used) return 0;
    memcpy(path + used, part, length);
    used += length;
    return 1;
}

int BuildPath(char (&path)[kPathSize], const char* first, const char* second, const char* third)
{
    size_t used = 0;
    if (AppendPart(path, used, first) && AppendPart(path, used, second) &&
        AppendPart(path, used, third)) {
        path[used] = '\0';
        return 1;
    }
    path[0] = '\0';
    return 0;
}

int BuildPathInFolder(char (&path)[kPathSize], const char* folder, const char* second, const char* third)
{
    if (folder[0] == '\0') {
        path[0] = '\0';
        return 0;
    }
    return BuildPath(path, folder, second, third);
}

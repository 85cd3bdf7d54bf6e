// errno values as short texts for the host's messages.
#include "host/platform/system_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

const char* DescribeSystemError(unsigned long code)
{
    switch (static_cast<int>(code)) {
    case ENOENT: return "file not found";
    case ENOTDIR: return "a part of its path is not a folder";
    case EACCES:
    case EPERM: return "access denied";
    case EISDIR: return "it is a folder";
    case ENOSPC: return "the disk is full";
    case EDQUOT: return "the disk quota is used up";
    case EROFS: return "the file system is read-only";
    case EIO: return "an input/output error";
    case ENAMETOOLONG: return "the path is too long";
    default: break;
    }
    static char text[256];
    snprintf(text, sizeof text, "%s", strerror(static_cast<int>(code)));
    // The system's texts start with a capital; the sentence has its own.
    if (text[0] >= 'A' && text[0] <= 'Z' && !(text[1] >= 'A' && text[1] <= 'Z'))
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

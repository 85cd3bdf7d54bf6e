// Windows error codes and HRESULTs as short texts for the host's messages.
#include "host/platform/system_error.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

const char* DescribeSystemError(unsigned long code)
{
    static char text[256];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                  text, sizeof text, nullptr);
    // The system's texts end in a full stop and a line break; the sentence
    // they go into has its own.
    while (length > 0 && text[length - 1] != '\0' && strchr(" .\r\n", text[length - 1])) --length;
    if (length == 0) {
        snprintf(text, sizeof text, "error 0x%08lX", code);
        return text;
    }
    text[length] = '\0';
    // Messages read better with the system's text starting in lower case.
    if (text[0] >= 'A' && text[0] <= 'Z' && !(text[1] >= 'A' && text[1] <= 'Z'))
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

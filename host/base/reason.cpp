/*
 * Formats a failure's phrase into the caller's buffer, cut to 255 characters if longer.
 */
#include "host/base/reason.h"

#include <cstdarg>
#include <cstdio>

int SetReason(char (&why)[kReasonSize], const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(why, sizeof why, format, arguments);
    va_end(arguments);
    return 0;
}

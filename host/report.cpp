/*
 * Writes a printf-style message to stderr as one prefixed line and flushes it at once.
 */
#include "host/report.h"

#include <cstdarg>
#include <cstdio>

void ReportError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    fputs("zqhost: ", stderr);
    vfprintf(stderr, format, arguments);
    fputc('\n', stderr);
    fflush(stderr);
    va_end(arguments);
}

#include "host/base/report.h"

#include <cstdarg>
#include <cstdio>

void ReportErrorList(const char* format, va_list arguments)
{
    fputs("zqhost: ", stderr);
    vfprintf(stderr, format, arguments);
    fputc('\n', stderr);
    fflush(stderr);
}

void ReportError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    ReportErrorList(format, arguments);
    va_end(arguments);
}

static int notes_quiet;

void QuietNotes(int quiet) { notes_quiet = quiet; }

void ReportNote(const char* format, ...)
{
    if (notes_quiet) return;
    va_list arguments;
    va_start(arguments, format);
    ReportErrorList(format, arguments);
    va_end(arguments);
}

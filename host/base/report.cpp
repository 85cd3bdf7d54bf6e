/*
 * Formats each message, escapes it and sends it to stderr or to the string the calling thread has
 * set. ReportError and ReportNote both end in ReportErrorList.
 */
#include "host/base/report.h"

#include "host/base/printable_text.h"

#include <cstdarg>
#include <cstdio>
#include <string>

// One pointer a thread: a capture diverts its own thread's messages alone, and the string must
// outlive it.
static thread_local std::string* captured_lines = nullptr;

void CaptureReports(std::string* lines) { captured_lines = lines; }

void ReportErrorList(const char* format, va_list arguments)
{
    // The sentence whole, then printed with its control characters escaped:
    // the names in it come from outside, and the message stays one line.
    va_list measuring;
    // Measuring uses up an argument list, so it works on a copy and the printing below still has
    // the original.
    va_copy(measuring, arguments);
    int length = vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string sentence(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) vsnprintf(&sentence[0], sentence.size() + 1, format, arguments);
    std::string line = "zqhost: " + PrintableText(sentence.c_str()) + "\n";
    if (captured_lines) {
        *captured_lines += line;
        return;
    }
    fputs(line.c_str(), stderr);
    fflush(stderr);
}

void ReportError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    ReportErrorList(format, arguments);
    va_end(arguments);
}

// Shared by all threads, unlike the capture.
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

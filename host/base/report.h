// One-line messages on stderr, each prefixed with the program's name.
#pragma once

#include <cstdarg>
#include <string>

#if defined(__clang__)
#define ZQ_PRINTF_FORMAT(a, b) __attribute__((format(printf, a, b)))
#elif defined(__GNUC__)
#define ZQ_PRINTF_FORMAT(a, b) __attribute__((format(gnu_printf, a, b)))
#else
#define ZQ_PRINTF_FORMAT(a, b)
#endif

// Prints "zqhost: " and the formatted sentence, its control characters
// escaped (PrintableText), then a line break.
void ReportError(const char* format, ...) ZQ_PRINTF_FORMAT(1, 2);
// A note on what a run did that the user should know of (what an output's
// format left out), in the same form.
void ReportNote(const char* format, ...) ZQ_PRINTF_FORMAT(1, 2);
// 1: ReportNote prints nothing (zqhost apply -q).
void QuietNotes(int quiet);
// The same for a caller's own argument list.
void ReportErrorList(const char* format, va_list arguments) ZQ_PRINTF_FORMAT(1, 0);

// While lines is set, this thread's messages are appended to it rather than
// printed (null prints them again): a file of a batch that runs beside others
// keeps its lines, which are then printed whole, never between another's.
void CaptureReports(std::string* lines);

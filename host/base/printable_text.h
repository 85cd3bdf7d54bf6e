// Text from outside (file names, paths, a settings file's pattern name) as it
// may be printed: on a terminal a control character would move the cursor,
// end the line or start one of the terminal's own commands (ESC), so that a
// name could forge a message or change the terminal.
#pragma once

#include <cstddef>
#include <string>

// The text with each control character (bytes 1 to 31 and 127) written as
// \xNN; every other byte, those of UTF-8 characters included, as it is.
std::string PrintableText(const char* text);
// The same for the first `length` bytes (up to a NUL).
std::string PrintableText(const char* text, size_t length);

/*
 * Copies text while spelling control bytes out, so a message built from it keeps to its line.
 */
#include "host/base/printable_text.h"

#include <cstdio>
#include <cstring>

std::string PrintableText(const char* text, size_t length)
{
    std::string printable;
    for (size_t i = 0; i < length && text[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            // Room for the backslash, x, two digits and the NUL: byte 27 becomes \x1B.
            char escaped[5];
            snprintf(escaped, sizeof escaped, "\\x%02X", c);
            printable += escaped;
        } else {
            printable += static_cast<char>(c);
        }
    }
    return printable;
}

std::string PrintableText(const char* text) { return PrintableText(text, strlen(text)); }

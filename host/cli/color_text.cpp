/*
 * Reads a colour in one of three forms, chosen by its first character: '#' leads to ParseHex, a
 * digit to ParseComponents, anything else to the name table. Each parser must use up the whole
 * text, so trailing characters make it fail.
 */
#include "host/cli/color_text.h"

#include "host/base/path_text.h"
#include "host/cli/css_color_names.h"

#include <cstdlib>
#include <cstring>

static int ParseComponent(const char* text, const char** end, int32_t* value)
{
    // strtol would skip spaces and take a sign, so the first character has to be a digit.
    if (*text < '0' || *text > '9') return 0;
    char* stop = nullptr;
    long number = strtol(text, &stop, 10);
    // At most three digits: "007" passes, "0255" does not. A number too large for long is refused
    // by its length too.
    if (stop - text > 3 || number > 255) return 0;
    *value = static_cast<int32_t>(number);
    *end = stop;
    return 1;
}

static int ParseComponents(const char* text, int32_t (&components)[3])
{
    const char* p = text;
    for (int i = 0; i < 3; ++i) {
        if (!ParseComponent(p, &p, &components[i])) return 0;
        // A comma must follow the first two numbers and the end of the text the third, so "1,2"
        // and "1,2,3," both fail.
        if (*p != (i < 2 ? ',' : '\0')) return 0;
        if (i < 2) ++p;
    }
    return 1;
}

// 0 … 15, or -1 for a character that is no hexadecimal digit.
static int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    c = FoldCase(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The digits after '#': six, two a component, or three, one a component
// standing for itself twice (#f80 is #ff8800).
static int ParseHex(const char* digits, int32_t (&components)[3])
{
    size_t count = strlen(digits);
    if (count != 3 && count != 6) return 0;
    const size_t per_component = count / 3;
    for (int i = 0; i < 3; ++i) {
        int high = HexDigit(digits[i * per_component]);
        // With three digits per_component is 1 and low reads the same digit as high: '8' gives 8 *
        // 16 + 8 = 136.
        int low = HexDigit(digits[i * per_component + per_component - 1]);
        if (high < 0 || low < 0) return 0;
        components[i] = high * 16 + low;  // 0 … 255
    }
    return 1;
}

static int FindColorName(const char* text, int32_t (&components)[3])
{
    char lower[32];
    size_t length = strlen(text);
    if (length == 0 || length >= sizeof lower) return 0;
    // Up to and including length, which copies the NUL as well.
    for (size_t i = 0; i <= length; ++i) lower[i] = FoldCase(text[i]);
    size_t first = 0;
    size_t end = kCssColorNameCount;
    // Halving the range works only while the table is sorted in the order CompareColorNames gives,
    // with its names in lower case.
    while (first < end) {
        size_t middle = first + (end - first) / 2;
        int order = CompareColorNames(lower, kCssColorNames[middle].name);
        if (order == 0) {
            components[0] = kCssColorNames[middle].red;
            components[1] = kCssColorNames[middle].green;
            components[2] = kCssColorNames[middle].blue;
            return 1;
        }
        if (order < 0) end = middle;
        else first = middle + 1;
    }
    return 0;
}

int ParseColor(const char* text, int32_t* red, int32_t* green, int32_t* blue)
{
    int32_t components[3];
    int parsed = text[0] == '#' ? ParseHex(text + 1, components)
                 : text[0] >= '0' && text[0] <= '9' ? ParseComponents(text, components)
                                                    : FindColorName(text, components);
    // The caller's values stay untouched on failure.
    if (!parsed) return 0;
    *red = components[0];
    *green = components[1];
    *blue = components[2];
    return 1;
}

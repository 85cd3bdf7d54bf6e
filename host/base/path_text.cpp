/*
 * Takes paths apart and compares names as plain bytes, with no locale and no look at the disk.
 * Returned pointers point into the caller's text.
 */
#include "host/base/path_text.h"

#include <cstring>

int IsPathSeparator(char c)
{
#ifdef _WIN32
    return c == '\\' || c == '/' || c == ':';
#else
    return c == '/';
#endif
}

const char* FileNameOf(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (IsPathSeparator(*p)) name = p + 1;
    return name;
}

const char* ExtensionOf(const char* path)
{
    // Searched in the name alone, so the dot in "dir.d/file" gives no extension.
    const char* name = FileNameOf(path);
    const char* dot = strrchr(name, '.');
    return dot && dot != name ? dot : name + strlen(name);
}

int IsStandardStream(const char* path) { return path[0] == '-' && path[1] == '\0'; }

char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int EqualIgnoringCase(const char* a, const char* b)
{
    for (; *a && FoldCase(*a) == FoldCase(*b); ++a, ++b) {
    }
    // The loop also stops where b ends first, so "abc" and "ab" differ.
    return *a == '\0' && *b == '\0';
}

int CompareIgnoringCase(const std::string& a, const std::string& b)
{
    size_t length = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < length; ++i) {
        // Unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
        unsigned char x = static_cast<unsigned char>(FoldCase(a[i]));
        unsigned char y = static_cast<unsigned char>(FoldCase(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

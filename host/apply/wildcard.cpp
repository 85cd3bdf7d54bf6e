#include "host/apply/wildcard.h"

#include "host/base/path_text.h"

#include <cstring>

int HasWildcard(const char* text) { return strpbrk(text, "*?") != nullptr; }

int MatchesWildcard(const char* pattern, const char* name)
{
    // On a mismatch, the last '*' takes one more character of the name and
    // matching resumes after it: no recursion, at most pattern × name steps.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && FoldCase(*pattern) == FoldCase(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return 0;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

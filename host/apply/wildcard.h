// File name wildcards as the Windows shell's users write them: '*' stands for
// any run of characters (none included), '?' for exactly one; letter case
// does not count. zqhost expands them itself, since the Windows shell leaves
// them to the program.
#pragma once

// 1 when text holds '*' or '?'.
int HasWildcard(const char* text);

// 1 when the whole of name matches pattern.
int MatchesWildcard(const char* pattern, const char* name);

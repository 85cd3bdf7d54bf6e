// The plug-in's pattern folder as zqhost sees it: module_dir (set to the
// plug-in's folder) and kPatternFolder, and what the plug-in makes of each file.
#pragma once

#include "pattern/library.h"
#include "plugin/pattern_folder.h"

#include <cstdint>

// The folder and its files' paths are plugin/pattern_folder.h's PatternFolderPath
// (the plug-in's own rule: nowhere without a module folder).

// 1 when a file of that name lies in the pattern folder (one the plug-in can
// open; its content is not looked at); otherwise 0, and *why says what is
// there instead (kNoSuchFile when nothing is: see platform/platform.h).
int IsFileInPatternFolder(const char* name, const char** why);

// What the plug-in's loader makes of a pattern file.
struct PatternFacts {
    int readable;         // the filter and the preview can use it
    int32_t width;        // of a readable pattern
    int32_t height;
    uint32_t bits;        // bits per pixel of the file
    int64_t ink_pixels;   // pixels whose blue byte is 0 once read as 24 bits
    const char* refusal;  // why it cannot be used, when not readable
};

// Loads the pattern file at path as the filter does and fills facts.
void DescribePatternFile(const char* path, PatternFacts* facts);
// The same for the file `name` of the pattern folder; a name that is not
// plain (IsPlainFileName) is refused as the filter refuses it.
void DescribePatternInFolder(const char* name, PatternFacts* facts);

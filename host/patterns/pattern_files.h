// The plug-in's pattern folder as zqhost sees it: module_dir (set to the
// plug-in's folder) and kPatternFolder, and what the plug-in makes of each file.
#pragma once

#include "pattern/library.h"
#include "plugin/pattern_folder.h"

#include <cstdint>

// The folder and its files' paths are plugin/pattern_folder.h's PatternFolderPath
// (the plug-in's own rule: nowhere without a module folder).

// Refuses a pattern name that is not a file in the pattern folder: one line
// naming the folder and the nearest pattern names, or what the entry of that
// name is when it is no regular file (a folder, a FIFO, a link to nothing),
// ended by `ending` (".", or a hint and its full stop). 1 when the file is
// there.
int CheckPatternInFolder(const char* name, const char* ending);

// What the plug-in's loader makes of a pattern file.
struct PatternFacts {
    int readable;         // the filter and the preview can use it
    int32_t width;        // of a readable pattern
    int32_t height;
    uint32_t bits;        // bits per pixel of the file
    int64_t ink_pixels;   // pixels whose blue byte is 0 once read as 24 bits
    const char* refusal;  // why it cannot be used, when not readable
};

// Loads the pattern file `name` as the filter does and fills facts; a name
// that is not plain (IsPlainFileName) is refused as the filter refuses it.
void DescribePatternFile(const char* name, PatternFacts* facts);

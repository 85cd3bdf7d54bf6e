// The pattern folder beside the module: the library of its bitmap files' names,
// in the order the directory search reports them, and the pattern that the
// settings select.
#pragma once

#include "pattern/dib.h"
#include "plugin/module.h"

#include <cstdint>

constexpr int32_t kMaxPatterns = 101;
constexpr int32_t kPatternSlotSize = 256;  // a name of at most 255 characters and its NUL

struct PatternLibrary {
    char* names_block;                // count slots of kPatternSlotSize bytes; null between builds
    char* name_table[kMaxPatterns];   // entry i points at slot i
    int32_t count;                    // names listed, 0 ... kMaxPatterns
    int32_t selected_index;           // the dialog's current entry; kept between builds
};

extern PatternLibrary pattern_library;

// "<module_dir>zq_mesh\<name>" ('/' natively). 0, and an empty path, when the
// module's folder is unknown (an empty module_dir would make it a path in the
// current folder) or the path does not fit.
int PatternFolderPath(char (&path)[kPathSize], const char* name);

// Walks "<module_dir>zq_mesh\*.bmp". With store 0 it counts the names (at most
// kMaxPatterns); with store 1 it also copies them into the slots through the
// name table, stopping when the pattern_library.count slots are full. Names
// too long for a slot are passed over in both passes. Gives the number found
// or stored; 0 when the folder is missing or holds no matching entry. The wait
// cursor is shown during the walk and the previous cursor restored after it.
// Without a known module folder nothing is searched.
int32_t ScanPatterns(int store);

// Counts, allocates the names block, points the name table at its slots and
// stores the names; pattern_library.count is then the number stored. 0, and
// no block held, when there is no name or no memory.
int BuildPatternLibrary();
// Releases the names block; the selected index stays.
void FreePatternLibrary();

// Loads the pattern that mesh_settings names from the pattern folder as a
// 24-bit dib (converted when needed), its width and height (both at least 1)
// into *width and *height. Null when it cannot be had, and when the module's
// folder is unknown: the pattern is then looked for nowhere else.
PackedDib* LoadSelectedPattern(int32_t* width, int32_t* height);

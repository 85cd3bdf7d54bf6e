// The library of a pattern folder's bitmap files' names, in the order the
// directory search reports them.
#pragma once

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

// The two passes over the folder: the first counts the names, the second
// stores them into the slots that the count allotted.
enum PatternScanPass { kCountNames, kStoreNames };

// Walks "<folder>*.bmp", folder ending in the separator. kCountNames counts
// the names (at most kMaxPatterns); kStoreNames also copies them into the
// slots through the name table, stopping when the pattern_library.count slots
// are full. Names too long for a slot are passed over in both passes. Gives
// the number found or stored; 0 when the folder is missing or holds no
// matching entry. The wait cursor is shown during the walk and the previous
// cursor restored after it. An empty folder (none known) is searched nowhere,
// nor is one whose search text does not fit a path.
int32_t ScanPatterns(const char* folder, PatternScanPass pass);

// Counts the names in folder, allocates the names block, points the name
// table at its slots and stores the names; pattern_library.count is then the
// number stored. 0, and no block held, when there is no name or no memory.
int BuildPatternLibrary(const char* folder);
// Releases the names block; the selected index stays.
void FreePatternLibrary();

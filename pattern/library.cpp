/*
 * Lists a folder's bitmap names by walking it twice: the first walk sizes a single block, the
 * second fills it. Both go through the same loop and so pass over the same overlong names. The
 * result lives in one global library, whose name pointers point into that block.
 */
#include "pattern/library.h"

#include "platform/paths.h"
#include "platform/platform.h"

#include <cstring>

PatternLibrary pattern_library;

// A name fits a slot with its NUL; a longer one is skipped, since cutting it
// short could name another file.
static int FitsSlot(const char (&name)[kFoundNameSize])
{
    return strnlen(name, kFoundNameSize) < static_cast<size_t>(kPatternSlotSize);
}

static void StoreName(int32_t slot, const char (&name)[kFoundNameSize])
{
    memcpy(pattern_library.name_table[slot], name, strlen(name) + 1);
}

int32_t ScanPatterns(const char* folder, PatternScanPass pass)
{
    char search_text[kPathSize];
    if (!BuildPathInFolder(search_text, folder, "*.bmp")) return 0;

    char name[kFoundNameSize];
    void* search = FindFirstName(search_text, name);
    if (!search) return 0;

    // In the store pass the slots are what the count pass allotted.
    const int store = pass == kStoreNames;
    const int32_t slots = store ? pattern_library.count : kMaxPatterns;
    void* previous_cursor = BeginWaitCursor();
    int32_t n = 0;
    int more = 1;
    while (more && n < kMaxPatterns && n < slots) {
        if (FitsSlot(name)) {
            if (store) StoreName(n, name);
            ++n;
        }
        more = FindNextName(search, name);
    }
    EndFind(search);
    EndWaitCursor(previous_cursor);
    return n;
}

int BuildPatternLibrary(const char* folder)
{
    // Overwritten without being freed, so an earlier library must be released before building
    // again.
    pattern_library.names_block = nullptr;
    pattern_library.count = ScanPatterns(folder, kCountNames);
    auto* block = static_cast<char*>(
        AllocBlock(static_cast<size_t>(pattern_library.count) * kPatternSlotSize));
    if (!block) return 0;
    pattern_library.names_block = block;
    for (int32_t i = 0; i < pattern_library.count; ++i)
        pattern_library.name_table[i] = block + static_cast<size_t>(kPatternSlotSize) * i;
    // The folder may change between the walks: if 5 names were counted and 3 are found now, count
    // drops to 3; names beyond the 5 slots are left out.
    pattern_library.count = ScanPatterns(folder, kStoreNames);
    return 1;
}

void FreePatternLibrary()
{
    // Table and count keep their old values, so no name may be read until the next build.
    FreeBlock(pattern_library.names_block);
    pattern_library.names_block = nullptr;
}

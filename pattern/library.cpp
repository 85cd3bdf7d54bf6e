#include "pattern/library.h"

#include "pattern/convert.h"
#include "platform/platform.h"
#include "plugin/module.h"
#include "plugin/settings.h"

#include <cstring>

PatternLibrary pattern_library;

int PatternFolderPath(char (&path)[kPathSize], const char* name)
{
    return BuildPathInFolder(path, module_dir, kPatternFolder, name);
}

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

int32_t ScanPatterns(int store)
{
    char search_text[kPathSize];
    if (!PatternFolderPath(search_text, "*.bmp")) return 0;

    char name[kFoundNameSize];
    void* search = FindFirstName(search_text, name);
    if (!search) return 0;

    // In the store pass the slots are what the count pass allotted.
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

int BuildPatternLibrary()
{
    pattern_library.names_block = nullptr;
    pattern_library.count = ScanPatterns(0);
    auto* block = static_cast<char*>(
        AllocBlock(static_cast<size_t>(pattern_library.count) * kPatternSlotSize));
    if (!block) return 0;
    pattern_library.names_block = block;
    for (int32_t i = 0; i < pattern_library.count; ++i)
        pattern_library.name_table[i] = block + static_cast<size_t>(kPatternSlotSize) * i;
    pattern_library.count = ScanPatterns(1);
    return 1;
}

void FreePatternLibrary()
{
    FreeBlock(pattern_library.names_block);
    pattern_library.names_block = nullptr;
}

PackedDib* LoadSelectedPattern(int32_t* width, int32_t* height)
{
    char path[kPathSize];
    if (!PatternFolderPath(path, mesh_settings.pattern_name)) return nullptr;
    PackedDib* pattern = LoadPattern24(path);
    if (!pattern) return nullptr;
    uint32_t bits_per_pixel = 0;
    GetDibInfo(pattern, width, height, &bits_per_pixel);
    // A pattern without a row or a column cannot be tiled.
    if (*width < 1 || *height < 1) {
        FreeBlock(pattern);
        return nullptr;
    }
    return pattern;
}

/*
 * Looks up pattern files by name in the pattern folder and gathers facts about them. A name that
 * cannot be opened leads to a message with the nearest names, taken from a pattern library built
 * for that one message and freed again. For the facts, a pattern is loaded as 24 bits and its ink
 * counted; only when that load fails is the file opened again to work out the reason.
 */
#include "host/pattern_files.h"

#include "host/nearest_names.h"
#include "host/report.h"
#include "pattern/convert.h"
#include "pattern/dib.h"
#include "pattern/library.h"
#include "platform/platform.h"

#include <cstdlib>
#include <cstring>

// Opening is the whole test: a file with damaged content still counts as there.
int IsFileInPatternFolder(const char* name)
{
    char path[kPathSize];
    if (!PatternFolderPath(path, name)) return 0;
    FileHandle file = OpenBitmapFile(path);
    if (file == kNoFile) return 0;
    CloseBitmapFile(file);
    return 1;
}

int CheckPatternInFolder(const char* name, const char* ending)
{
    if (IsFileInPatternFolder(name)) return 1;
    char folder[kPathSize];
    PatternFolderPath(folder, "");
    if (!BuildPatternLibrary() || pattern_library.count == 0) {
        // Freed on this path too, since the library may have been built and merely be empty.
        FreePatternLibrary();
        ReportError("no pattern file '%s' in %s (it holds no patterns)%s", name, folder, ending);
        return 0;
    }
    int nearest[kNearestNamesMax];
    int found = NearestNames(name, pattern_library.name_table, pattern_library.count, nearest);
    // Room for three names, two separators of 2 characters and the NUL; the 3 has to follow
    // kNearestNamesMax if that grows.
    char list[3 * kPatternSlotSize + 8] = "";
    for (int i = 0; i < found; ++i) {
        if (i > 0) strcat(list, ", ");
        strcat(list, pattern_library.name_table[nearest[i]]);
    }
    ReportError("no pattern file '%s' in %s (nearest: %s)%s", name, folder, list, ending);
    FreePatternLibrary();
    return 0;
}

// Pixels whose blue byte is 0, row by row through the loader's row access.
static int64_t CountInkPixels(const PackedDib* pattern, int32_t width, int32_t height)
{
    // One row of 3 bytes a pixel serves for every row. Failure gives -1, as 0 is a valid count for
    // a pattern without ink.
    uint8_t* row = static_cast<uint8_t*>(malloc(3 * static_cast<size_t>(width)));
    if (!row) return -1;
    int64_t ink = 0;
    for (int32_t y = 0; y < height; ++y) {
        ReadBgrRow(pattern, y, 0, width - 1, row);
        for (int32_t x = 0; x < width; ++x) ink += row[3 * static_cast<size_t>(x)] == 0;
    }
    free(row);
    return ink;
}

// Why the loader refuses the file: its bytes, less the 14-byte file header,
// as the loader reads them, given to the loader's own check.
static const char* WhyPatternFileIsRefused(const char* path)
{
    FileHandle file = OpenBitmapFile(path);
    if (file == kNoFile) return "it cannot be opened";
    int64_t size = BitmapFileSize(file);
    // Signed, so a file of 10 bytes gives -4 and is caught by rest <= 0 below instead of wrapping
    // to a huge size.
    int64_t rest = size - static_cast<int64_t>(kFileHeaderSize);
    const char* reason = nullptr;
    // Tested before rest, or a file of unknown size would be judged as an empty one.
    if (size < 0) {
        reason = "its size cannot be told";
    } else if (rest > static_cast<int64_t>(UINT32_MAX)) {
        reason = "it is larger than 4 GiB";
    } else if (rest <= 0) {
        reason = WhyDibIsRefused(nullptr, 0);
    } else {
        PackedDib* block = static_cast<PackedDib*>(AllocBlock(static_cast<size_t>(rest)));
        uint8_t file_header[kFileHeaderSize];
        if (block) {
            // Read only to move past the file header, so that the next read starts at the info
            // header.
            ReadBitmapFile(file, file_header, kFileHeaderSize);
            ReadBitmapFile(file, block, static_cast<uint32_t>(rest));
            reason = WhyDibIsRefused(block, static_cast<size_t>(rest));
            FreeBlock(block);
        } else {
            reason = "there is not enough memory to read it";
        }
    }
    CloseBitmapFile(file);
    // The loader takes it, so the conversion to 24 bits found no memory.
    return reason ? reason : "there is not enough memory to convert it";
}

// Bits per pixel as the file's header gives them.
static uint32_t BitsOfFile(const char* path)
{
    // Zeroed, so that bytes a short file does not supply read as 0.
    uint8_t start[kFileHeaderSize + kInfoHeaderSize] = {};
    FileHandle file = OpenBitmapFile(path);
    if (file == kNoFile) return 0;
    ReadBitmapFile(file, start, sizeof start);
    CloseBitmapFile(file);
    return HeaderOf(start + kFileHeaderSize).bit_count;
}

void DescribePatternFile(const char* name, PatternFacts* facts)
{
    memset(facts, 0, sizeof *facts);
    char path[kPathSize];
    if (!PatternFolderPath(path, name)) {
        facts->refusal = "its path is longer than 255 characters";
        return;
    }
    // The block now belongs to this function and is freed below once the ink is counted.
    PackedDib* pattern = LoadPattern24(path);
    if (!pattern) {
        facts->refusal = WhyPatternFileIsRefused(path);
        return;
    }
    // Describes the converted block, not the file, so it is dropped and BitsOfFile reads the
    // file's own value.
    uint32_t bits_as_read = 0;
    GetDibInfo(pattern, &facts->width, &facts->height, &bits_as_read);
    facts->ink_pixels = CountInkPixels(pattern, facts->width, facts->height);
    FreeBlock(pattern);
    if (facts->ink_pixels < 0) {
        facts->refusal = "there is not enough memory to read its rows";
        return;
    }
    facts->bits = BitsOfFile(path);
    // Set last: each earlier return leaves the 0 from memset, with refusal set.
    facts->readable = 1;
}

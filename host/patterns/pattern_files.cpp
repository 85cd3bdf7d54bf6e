/*
 * Tests whether a pattern can be opened and describes what loading it gives. Both ways in by name
 * build the path with PatternFolderPath; DescribePatternInFolder then hands over to
 * DescribePatternFile, which also takes a path from elsewhere. The file is loaded once, and the
 * reason for a refusal comes from that same load.
 */
#include "host/patterns/pattern_files.h"

#include "pattern/convert.h"
#include "pattern/dib.h"
#include "platform/platform.h"

#include <cstdlib>
#include <cstring>

// Opens the pattern file as the plug-in would; kNoFile with *why when not.
static FileHandle OpenPatternFile(const char* name, const char** why)
{
    char path[kPathSize];
    // A path that does not fit is reported like a missing file.
    if (!PatternFolderPath(path, name)) {
        *why = kNoSuchFile;
        return kNoFile;
    }
    return OpenBitmapFileTellingWhy(path, why);
}

int IsFileInPatternFolder(const char* name, const char** why)
{
    FileHandle file = OpenPatternFile(name, why);
    if (file == kNoFile) return 0;
    CloseBitmapFile(file);
    return 1;
}

// Pixels whose blue byte is 0, row by row through the loader's row access.
static int64_t CountInkPixels(const PackedDib* pattern, int32_t width, int32_t height)
{
    uint8_t* row = static_cast<uint8_t*>(malloc(3 * static_cast<size_t>(width)));
    // -1 marks missing memory; 0 would mean a pattern without ink.
    if (!row) return -1;
    int64_t ink = 0;
    for (int32_t y = 0; y < height; ++y) {
        ReadBgrRow(pattern, y, 0, width - 1, row);
        for (int32_t x = 0; x < width; ++x) ink += row[3 * static_cast<size_t>(x)] == 0;
    }
    free(row);
    return ink;
}

void DescribePatternFile(const char* path, PatternFacts* facts)
{
    memset(facts, 0, sizeof *facts);
    // As LoadPattern24 does it, keeping the loader's reason and the file's
    // own bits per pixel.
    const char* why = nullptr;
    PackedDib* pattern = LoadPackedDibTellingWhy(path, &why);
    if (!pattern) {
        facts->refusal = why;
        return;
    }
    // Read before the conversion, so that an 8-bit file is reported as 8 and not as 24.
    GetDibInfo(pattern, &facts->width, &facts->height, &facts->bits);
    if (NeedsConversion(pattern)) {
        PackedDib* converted = ConvertTo24Bit(pattern);
        // The source block is freed whether or not the conversion worked; a null result is caught
        // by the next test.
        FreeBlock(pattern);
        pattern = converted;
    }
    if (!pattern) {
        facts->refusal = "there is not enough memory to convert it";
        return;
    }
    facts->ink_pixels = CountInkPixels(pattern, facts->width, facts->height);
    // Freed before the count is checked, so both outcomes release it.
    FreeBlock(pattern);
    if (facts->ink_pixels < 0) {
        facts->refusal = "there is not enough memory to read its rows";
        return;
    }
    facts->readable = 1;
}

void DescribePatternInFolder(const char* name, PatternFacts* facts)
{
    memset(facts, 0, sizeof *facts);
    char path[kPathSize];
    if (!PatternFolderPath(path, name)) {
        facts->refusal = "its path is longer than 255 characters";
        return;
    }
    // Checked before any file is opened, so a name with a folder part is refused even when its
    // file exists.
    if (!IsPlainFileName(name)) {
        facts->refusal = "it is not a plain file name, and the plug-in looks in its pattern folder only";
        return;
    }
    DescribePatternFile(path, facts);
}

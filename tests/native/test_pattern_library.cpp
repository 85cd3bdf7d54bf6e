// The pattern library: names of the bitmap files in a pattern folder, in the
// search's order, counted and then stored in two passes.
#include "pattern/library.h"
#include "platform/platform.h"
#include "platform/posix/posix_testing.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// The names the directory search reports for the pattern folder, in its order.
static std::vector<std::string> SearchOrder(const std::string& folder)
{
    // The folder must end in a slash, as the pattern is simply appended. Expected lists come from
    // this search rather than from sorting, since the search's order is the one the library has to
    // keep.
    return SearchNames(folder + "*.bmp");
}

static std::vector<std::string> StoredNames()
{
    // Copies the names out, so the list stays valid after FreePatternLibrary. It trusts
    // pattern_library.count, which must match the slots filled.
    std::vector<std::string> names;
    for (int32_t i = 0; i < pattern_library.count; ++i) names.emplace_back(pattern_library.name_table[i]);
    return names;
}

// Two bytes are no bitmap, but they are enough: files are listed by name and not opened as images.
static void Touch(const std::string& path) { WriteFileBytes(path, Bytes{'B', 'M'}); }

// A missing folder counts as an empty one: both passes return 0 and no block is allocated. The
// wait cursor's depth must be back at 0 on this path too.
TEST(ScanPatterns, MissingFolderGivesNothingInBothPasses)
{
    const std::string folder = MakeScratchDir("module") + "zq_mesh/";  // not there
    EXPECT_EQ(0, ScanPatterns(folder.c_str(), kCountNames));
    EXPECT_EQ(0, ScanPatterns(folder.c_str(), kStoreNames));
    EXPECT_EQ(0, BuildPatternLibrary(folder.c_str()));
    EXPECT_EQ(nullptr, pattern_library.names_block);
    EXPECT_EQ(0, PosixWaitCursorDepth());
}

TEST(ScanPatterns, EmptyFolderAndOtherFilesGiveNothing)
{
    const std::string folder = MakeScratchDir("patterns");
    EXPECT_EQ(0, BuildPatternLibrary(folder.c_str()));
    Touch(folder + "readme.txt");
    // The extension has to end the name; ".bmp" in the middle is not a match.
    Touch(folder + "mesh1.bmp.old");
    EXPECT_EQ(0, BuildPatternLibrary(folder.c_str()));
}

TEST(ScanPatterns, ListsBitmapsOfAnyCaseAndFoldersSpelledAsFound)
{
    const std::string folder = MakeScratchDir("patterns");
    Touch(folder + "mesh1.bmp");
    Touch(folder + "GRID.BMP");
    Touch(folder + "notes.txt");
    // A folder whose name fits the pattern is listed like a file, so this makes the third name
    // beside mesh1.bmp and GRID.BMP.
    ASSERT_EQ(0, mkdir((folder + "folder.bmp").c_str(), 0755));
    ASSERT_EQ(1, BuildPatternLibrary(folder.c_str()));
    EXPECT_EQ(3, pattern_library.count);
    EXPECT_EQ(SearchOrder(folder), StoredNames());
    std::vector<std::string> names = StoredNames();
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "GRID.BMP"));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "folder.bmp"));
    // Slots are 256 bytes apart in one block.
    EXPECT_EQ(pattern_library.names_block + 2 * kPatternSlotSize, pattern_library.name_table[2]);
    FreePatternLibrary();
    EXPECT_EQ(nullptr, pattern_library.names_block);
    EXPECT_EQ(0, PosixWaitCursorDepth());
}

TEST(ScanPatterns, OneHundredAndFiftyFilesListTheFirst101InSearchOrder)
{
    const std::string folder = MakeScratchDir("patterns");
    // The cap of 101 holds already in the counting pass, so the block is sized for what will be
    // stored. Which 101 of the 150 are kept depends on the search's order, not on their numbers.
    for (int i = 0; i < 150; ++i) Touch(folder + "p" + std::to_string(i) + ".bmp");
    EXPECT_EQ(101, ScanPatterns(folder.c_str(), kCountNames));
    ASSERT_EQ(1, BuildPatternLibrary(folder.c_str()));
    ASSERT_EQ(101, pattern_library.count);
    std::vector<std::string> expected = SearchOrder(folder);
    expected.resize(101);
    EXPECT_EQ(expected, StoredNames());
    FreePatternLibrary();
}

TEST(ScanPatterns, StorePassKeepsToTheSlotsWhenTheFolderChanges)
{
    const std::string folder = MakeScratchDir("patterns");
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) Touch(folder + name);
    // Runs the two passes by hand instead of through BuildPatternLibrary, so that the folder can
    // change between them.
    pattern_library.count = ScanPatterns(folder.c_str(), kCountNames);
    ASSERT_EQ(3, pattern_library.count);
    // Slots for three names, with a guard slot behind them that must stay untouched.
    std::vector<char> block(4 * kPatternSlotSize, 0);
    // The slots lie in this test's own vector, not in a block of the library, which is why
    // FreePatternLibrary is not called here.
    for (int32_t i = 0; i < 3; ++i) pattern_library.name_table[i] = block.data() + kPatternSlotSize * i;

    Touch(folder + "0.bmp");  // added between the passes
    // Four files now match but only three were counted. The storing pass must stop at the count,
    // or the fourth name would land in the guard slot.
    EXPECT_EQ(3, ScanPatterns(folder.c_str(), kStoreNames));
    EXPECT_EQ(std::string(), std::string(block.data() + 3 * kPatternSlotSize));
    std::vector<std::string> expected = SearchOrder(folder);
    expected.resize(3);
    pattern_library.count = 3;
    EXPECT_EQ(expected, StoredNames());

    for (const char* name : {"0.bmp", "a.bmp", "b.bmp"}) remove((folder + name).c_str());
    // Only c.bmp is left. Storing starts again at slot 0 and overwrites the older name there.
    EXPECT_EQ(1, ScanPatterns(folder.c_str(), kStoreNames));  // removed: the count shrinks to what was stored
    EXPECT_EQ(std::string("c.bmp"), std::string(block.data()));
    EXPECT_EQ(0, PosixWaitCursorDepth());
}

TEST(ScanPatterns, LongestNameThatFitsASlotIsStoredWhole)
{
    const std::string folder = MakeScratchDir("patterns");
    // 255 bytes, the most a slot holds with its NUL (and the most a Linux
    // file name may have).
    std::string name = std::string(251, 'n') + ".bmp";
    Touch(folder + name);
    ASSERT_EQ(1, BuildPatternLibrary(folder.c_str()));
    ASSERT_EQ(1, pattern_library.count);
    EXPECT_EQ(name, std::string(pattern_library.name_table[0]));
    FreePatternLibrary();
}

TEST(BuildPatternLibrary, SelectedIndexOutlivesTheBlock)
{
    const std::string folder = MakeScratchDir("patterns");
    Touch(folder + "mesh1.bmp");
    // 7 lies past the single name listed, yet neither building nor freeing resets it or brings it
    // into range.
    pattern_library.selected_index = 7;
    ASSERT_EQ(1, BuildPatternLibrary(folder.c_str()));
    EXPECT_EQ(1, pattern_library.count);
    EXPECT_EQ(std::string("mesh1.bmp"), std::string(pattern_library.name_table[0]));
    FreePatternLibrary();
    EXPECT_EQ(7, pattern_library.selected_index);
    // The library is a global shared by the tests of this program, so the index is put back.
    pattern_library.selected_index = 0;
}

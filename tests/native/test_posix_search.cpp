// The native directory search: names sorted without regard to case, in the
// order Windows' own file systems list a folder, and paths taken literally.
#include "platform/platform.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

// Compared by their upper case forms: digits, then letters ("." before "B"
// before "_"), "_" after every letter; names alike but for case by their bytes.
TEST(PosixSearch, NamesSortedByTheirUpperCaseForms)
{
    std::string dir = MakeScratchDir("folder");
    for (const char* name : {"b.bmp", "_c.bmp", "Z.bmp", "a_.bmp", "m.bmp", "9.bmp", "ab.bmp", "C.BMP", "M.bmp",
                             "A.bmp", "10.bmp", "notes.txt"})
        WriteFileBytes(dir + name, Bytes{'B', 'M'});
    const std::vector<std::string> expected = {"10.bmp", "9.bmp", "A.bmp", "ab.bmp", "a_.bmp", "b.bmp",
                                               "C.BMP",  "M.bmp", "m.bmp", "Z.bmp",  "_c.bmp"};
    EXPECT_EQ(expected, SearchNames(dir + "*.bmp"));
}

// A backslash is part of a name: the folder "a\b" is searched, not "a/b",
// and a name with one in it is listed as it is.
TEST(PosixSearch, BackslashIsPartOfTheName)
{
    std::string dir = MakeScratchDir("folder");
    ASSERT_EQ(0, mkdir((dir + "a\\b").c_str(), 0755));
    ASSERT_EQ(0, mkdir((dir + "a").c_str(), 0755));
    ASSERT_EQ(0, mkdir((dir + "a/b").c_str(), 0755));
    WriteFileBytes(dir + "a\\b/x\\y.bmp", Bytes{'B', 'M'});
    WriteFileBytes(dir + "a/b/other.bmp", Bytes{'B', 'M'});
    EXPECT_EQ(std::vector<std::string>{"x\\y.bmp"}, SearchNames(dir + "a\\b/*.bmp"));
    EXPECT_EQ(std::vector<std::string>{}, SearchNames(dir + "a\\b\\*.bmp"));
}

// The nearest pattern names offered when a name is not in the folder.
#include "host/patterns/nearest_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(EditDistance, CountsOneStepPerCharacterLetterCaseNotCounting)
{
    EXPECT_EQ(0, EditDistance("", ""));
    EXPECT_EQ(3, EditDistance("abc", ""));
    EXPECT_EQ(3, EditDistance("", "abc"));
    EXPECT_EQ(0, EditDistance("Mesh1.BMP", "mesh1.bmp"));
    EXPECT_EQ(1, EditDistance("dots9.bmp", "dots1.bmp"));   // substitution
    EXPECT_EQ(1, EditDistance("mesh.bmp", "mesh1.bmp"));    // insertion
    EXPECT_EQ(1, EditDistance("meshh1.bmp", "mesh1.bmp"));  // deletion
    EXPECT_EQ(3, EditDistance("kitten", "sitting"));
    EXPECT_EQ(2, EditDistance("ab", "ba"));                 // no transpositions
    // Only the first 255 characters count.
    EXPECT_EQ(0, EditDistance(std::string(300, 'a').c_str(), std::string(255, 'a').c_str()));
}

std::vector<std::string> Nearest(const char* wanted, const std::vector<const char*>& names)
{
    int nearest[kNearestNamesMax];
    int found = NearestNames(wanted, names.data(), static_cast<int>(names.size()), nearest);
    std::vector<std::string> result;
    for (int i = 0; i < found; ++i) result.emplace_back(names[nearest[i]]);
    return result;
}

TEST(NearestNames, TheThreeNearestNearestFirstEqualsInTheFoldersOrder)
{
    std::vector<const char*> names = {"mesh1.bmp", "dots3.bmp", "hatch.bmp", "dots1.bmp", "dots22.bmp",
                                      "checker.bmp"};
    EXPECT_EQ((std::vector<std::string>{"dots3.bmp", "dots1.bmp", "dots22.bmp"}), Nearest("dots2.bmp", names));
    // hatch.bmp and dots3.bmp are both 5 steps away: the folder's order decides.
    EXPECT_EQ((std::vector<std::string>{"mesh1.bmp", "dots3.bmp", "hatch.bmp"}), Nearest("MESH.bmp", names));
    EXPECT_EQ((std::vector<std::string>{"mesh1.bmp"}), Nearest("x", {"mesh1.bmp"}));
    EXPECT_TRUE(Nearest("x", {}).empty());
}

}  // namespace

// Planning a batch of apply: wildcards, output names and the refusals that
// come before any work.
#include "host/apply/batch_plan.h"
#include "host/base/path_text.h"
#include "host/apply/wildcard.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

TEST(Wildcard, MatchesWholeNamesLetterCaseNotCounting)
{
    struct Case {
        const char* pattern;
        const char* name;
        int matches;
    };
    const Case cases[] = {
        {"*.png", "a.png", 1},            // 1
        {"*.png", "A.PNG", 1},            // 2: case does not count
        {"*.png", "a.png.bak", 0},        // 3: the whole name must match
        {"*.tif", "a.tiff", 0},           // 4: no short-name quirk
        {"*.png", ".png", 1},             // 5: '*' takes none
        {"?.png", "ab.png", 0},           // 6: '?' takes exactly one
        {"?.png", "b.png", 1},
        {"a*b*c", "aXbYbZc", 1},          // 8: stars back off and retry
        {"a*b*c", "aXbYbZ", 0},
        {"*", "", 1},
        {"?", "", 0},                     // 11
        {"**x", "yyx", 1},
        {"photo_??.jpg", "Photo_07.JPG", 1},
        {"[ab].png", "a.png", 0},         // 14: brackets are plain characters
        {"[ab].png", "[AB].png", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.matches, MatchesWildcard(c.pattern, c.name)) << c.pattern << " on " << c.name;
    EXPECT_TRUE(HasWildcard("in/*.png"));
    EXPECT_TRUE(HasWildcard("a?.png"));
    EXPECT_FALSE(HasWildcard("in/a.png"));
}

TEST(Wildcard, LongRunsOfStarsStayLinearEnough)
{
    std::string pattern(200, '*');
    pattern += "b";
    std::string name(5000, 'a');
    EXPECT_FALSE(MatchesWildcard(pattern.c_str(), name.c_str()));
    EXPECT_TRUE(MatchesWildcard(pattern.c_str(), (name + "b").c_str()));
}

// A folder listing for the planner: folder as written -> file names, in the
// order the system might give them.
std::map<std::string, std::vector<std::string>> folders;
int ListFake(const std::string& folder, std::vector<std::string>* names)
{
    auto found = folders.find(folder);
    if (found == folders.end()) return 0;
    *names = found->second;
    return 1;
}

struct Expansion {
    PlanResult result;
    std::vector<std::string> inputs;
    std::string err;
};

Expansion Expand(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    Expansion expansion;
    testing::internal::CaptureStderr();
    expansion.result = ExpandInputs(argv.data(), static_cast<int>(argv.size()), ListFake, &expansion.inputs);
    expansion.err = testing::internal::GetCapturedStderr();
    return expansion;
}

TEST(ExpandInputs, WildcardsBecomeTheMatchingFilesSortedAndTheRestStays)
{
    folders = {{"in/", {"b.png", "C.PNG", "a.png", "notes.txt", "a.png.old"}}, {"", {"z.tif", "y.tif"}}};
    Expansion expansion = Expand({"first.bmp", "in/*.png", "*.tif", "missing.png"});
    ASSERT_EQ(kPlanOk, expansion.result) << expansion.err;
    // Each argument in its place; a wildcard's files by name, case not counting.
    EXPECT_EQ((std::vector<std::string>{"first.bmp", "in/a.png", "in/b.png", "in/C.PNG", "y.tif", "z.tif",
                                        "missing.png"}),
              expansion.inputs);
}

TEST(ExpandInputs, RefusesWildcardsInFoldersAndWildcardsMatchingNothing)
{
    folders = {{"in/", {"a.png"}}};
    Expansion in_folder = Expand({"i*/a.png"});
    EXPECT_EQ(kPlanBadWildcard, in_folder.result);
    EXPECT_NE(std::string::npos, in_folder.err.find("'i*/a.png'"));

    Expansion nothing = Expand({"in/*.jpg"});
    EXPECT_EQ(kPlanNoInput, nothing.result);
    EXPECT_NE(std::string::npos, nothing.err.find("no file matches 'in/*.jpg'"));

    // The lister reports an unreadable folder itself; the planner stops there.
    EXPECT_EQ(kPlanNoInput, Expand({"absent/*.png"}).result);
}

TEST(OutputNameFor, KeepsFormatsWrittenAndOtherwiseTakesTheFormatsExtension)
{
    struct Case {
        const char* input;
        ImageFormat format;
        const char* output;
    };
    const Case cases[] = {
        {"in/a.png", kFormatNone, "a.png"},          // 1: a format written keeps its name
        {"x/Photo.JPEG", kFormatNone, "Photo.JPEG"},
        {"scan.tiff", kFormatNone, "scan.tiff"},
        {"anim.gif", kFormatNone, "anim.png"},       // 4: not written: PNG
        {"noextension", kFormatNone, "noextension.png"},
        {"a.png", kFormatBmp, "a.bmp"},              // 6: --format replaces the extension
        {"a.b.png", kFormatJpeg, "a.b.jpg"},         // 7: only the last one
        {"in.d/raw", kFormatTiff, "raw.tif"},        // 8: a dot in a folder is no extension
        {".png", kFormatBmp, ".png.bmp"},            // 9: a leading dot starts the name
        {"in/C:pic\\x.bmp", kFormatPng, "C:pic\\x.png"}, // 10: natively a colon and a backslash are in the name
    };
    for (const Case& c : cases) EXPECT_EQ(c.output, OutputNameFor(c.input, c.format)) << c.input;
}

// Paths compared as the system would: here "./" and "" name the same folder.
std::string AbsoluteFake(const std::string& path)
{
    return path.compare(0, 2, "./") == 0 ? "/work/" + path.substr(2) : "/work/" + path;
}

struct Planned {
    PlanResult result;
    std::vector<BatchJob> jobs;
    std::string err;
};

Planned Plan(const std::vector<std::string>& inputs, const std::string& out_dir, ImageFormat format)
{
    Planned planned;
    testing::internal::CaptureStderr();
    planned.result = PlanOutputs(inputs, out_dir, format, AbsoluteFake, &planned.jobs);
    planned.err = testing::internal::GetCapturedStderr();
    return planned;
}

TEST(PlanOutputs, EachInputGoesIntoTheFolderUnderItsOwnName)
{
    Planned planned = Plan({"in/a.png", "in/b.gif", "other/c.bmp"}, "out", kFormatNone);
    ASSERT_EQ(kPlanOk, planned.result) << planned.err;
    ASSERT_EQ(3u, planned.jobs.size());
    const char* names[] = {"a.png", "b.png", "c.bmp"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(planned.jobs[i].input, (std::vector<std::string>{"in/a.png", "in/b.gif", "other/c.bmp"})[i]);
        EXPECT_EQ(std::string("out") + kPathSeparator + names[i], planned.jobs[i].output);
    }
    // Joined with the folder's own kind of slash when it has one.
    Planned slashed = Plan({"a.png"}, "out/sub", kFormatNone);
    ASSERT_EQ(kPlanOk, slashed.result);
    EXPECT_EQ("out/sub/a.png", slashed.jobs[0].output);
    Planned ended = Plan({"a.png"}, "out/", kFormatBmp);
    ASSERT_EQ(kPlanOk, ended.result);
    EXPECT_EQ("out/a.bmp", ended.jobs[0].output);
    // Natively a backslash is part of the folder's name, not a separator.
    Planned backslashed = Plan({"a.png"}, "out\\", kFormatBmp);
    ASSERT_EQ(kPlanOk, backslashed.result);
    EXPECT_EQ("out\\/a.bmp", backslashed.jobs[0].output);
}

TEST(PlanOutputs, RefusesAnOutputOverAnInputAndTwoInputsSharingAnOutput)
{
    struct Case {
        std::vector<std::string> inputs;
        const char* out_dir;
        ImageFormat format;
        const char* message;  // names the files
    };
    const Case cases[] = {
        // 1: the inputs' own folder, written in another way, without --format
        {{"in/a.png", "in/b.png"}, "./in", kFormatNone, "in/a.png would be written over the input in/a.png"},
        // 2: the letter case does not count
        {{"IN/A.PNG"}, "in", kFormatNone, "would be written over the input IN/A.PNG"},
        // 3: an input's own file, with --format naming its own format
        {{"out/a.bmp"}, "out", kFormatBmp, "out/a.bmp would be written over the input out/a.bmp"},
        // 4: same name from two folders
        {{"x/a.png", "y/a.png"}, "out", kFormatNone, "x/a.png and y/a.png would both be written to out/a.png"},
        // 5: two formats meeting in one
        {{"a.png", "a.tif"}, "out", kFormatJpeg, "a.png and a.tif would both be written to out/a.jpg"},
        // 6: names differing in letter case only
        {{"x/pic.png", "y/PIC.png"}, "out", kFormatNone, "x/pic.png and y/PIC.png would both be written"},
        // 7: the same input twice
        {{"a.png", "./a.png"}, "out", kFormatNone, "a.png and ./a.png would both be written to out/a.png"},
    };
    for (const Case& c : cases) {
        Planned planned = Plan(c.inputs, c.out_dir, c.format);
        EXPECT_EQ(kPlanRefused, planned.result) << c.message;
        EXPECT_NE(std::string::npos, planned.err.find("refused before any work: ")) << planned.err;
        EXPECT_NE(std::string::npos, planned.err.find(c.message)) << planned.err;
    }
}

}  // namespace

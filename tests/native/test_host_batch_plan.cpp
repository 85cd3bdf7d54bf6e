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

// A folder tree for the planner: folder as written -> its files and its
// sub-folders, in the order the system might give them.
struct FakeFolder {
    std::vector<std::string> files;
    std::vector<std::string> folders;
};
std::map<std::string, FakeFolder> folders;
int ListFake(const std::string& folder, std::vector<std::string>* files, std::vector<std::string>* subfolders)
{
    auto found = folders.find(folder);
    if (found == folders.end()) return 0;
    *files = found->second.files;
    *subfolders = found->second.folders;
    return 1;
}
int IsFakeFolder(const std::string& path)
{
    return folders.count(path) || folders.count(path + "/");
}
// Paths compared as the system would: here "./" and "" name the same folder.
std::string AbsoluteFake(const std::string& path)
{
    return path.compare(0, 2, "./") == 0 ? "/work/" + path.substr(2) : "/work/" + path;
}

struct Expansion {
    PlanResult result;
    std::vector<std::string> inputs;
    std::vector<std::string> relatives;
    std::string err;
};

Expansion Expand(std::vector<std::string> arguments, int recursive = 0, const std::string& out_dir = "")
{
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    Expansion expansion;
    InputSearch search = {recursive, out_dir, ListFake, IsFakeFolder, AbsoluteFake};
    std::vector<BatchInput> inputs;
    testing::internal::CaptureStderr();
    expansion.result = ExpandInputs(argv.data(), static_cast<int>(argv.size()), search, &inputs);
    expansion.err = testing::internal::GetCapturedStderr();
    for (const BatchInput& input : inputs) {
        expansion.inputs.push_back(input.path);
        expansion.relatives.push_back(input.relative);
    }
    return expansion;
}

TEST(ExpandInputs, WildcardsBecomeTheMatchingFilesSortedAndTheRestStays)
{
    folders = {{"in/", {{"b.png", "C.PNG", "a.png", "notes.txt", "a.png.old"}, {"sub"}}}, {"", {{"z.tif", "y.tif"}, {}}}};
    Expansion expansion = Expand({"first.bmp", "in/*.png", "*.tif", "missing.png"});
    ASSERT_EQ(kPlanOk, expansion.result) << expansion.err;
    // Each argument in its place; a wildcard's files by name, case not counting.
    EXPECT_EQ((std::vector<std::string>{"first.bmp", "in/a.png", "in/b.png", "in/C.PNG", "y.tif", "z.tif",
                                        "missing.png"}),
              expansion.inputs);
}

TEST(ExpandInputs, RefusesWildcardsInFoldersAndWildcardsMatchingNothing)
{
    folders = {{"in/", {{"a.png"}, {}}}};
    Expansion in_folder = Expand({"i*/a.png"});
    EXPECT_EQ(kPlanBadWildcard, in_folder.result);
    EXPECT_NE(std::string::npos, in_folder.err.find("'i*/a.png'"));

    Expansion nothing = Expand({"in/*.jpg"});
    EXPECT_EQ(kPlanNoInput, nothing.result);
    EXPECT_NE(std::string::npos, nothing.err.find("no file matches 'in/*.jpg'"));

    // The lister reports an unreadable folder itself; the planner stops there.
    EXPECT_EQ(kPlanNoInput, Expand({"absent/*.png"}).result);

    // A folder is an input only with -r.
    Expansion folder = Expand({"in"});
    EXPECT_EQ(kPlanNoInput, folder.result);
    EXPECT_NE(std::string::npos, folder.err.find("'in' is a folder: -r (--recursive)")) << folder.err;
}

// The tree of the recursion cases: images and other files at two depths, a
// folder of images that is the output folder, an empty folder.
void UseTree()
{
    folders = {
        {"tree/", {{"b.JPG", "a.png", "notes.txt", "anim.gif"}, {"z", "Deeper", "out", "empty"}}},
        {"tree/Deeper/", {{"c.tif", "d.jpeg"}, {"more"}}},
        {"tree/Deeper/more/", {{"e.bmp"}, {}}},
        {"tree/z/", {{"f.png"}, {}}},
        {"tree/out/", {{"a.png"}, {}}},
        {"tree/empty/", {{}, {}}},
        {"photos/", {{"p.png"}, {}}},
    };
}

TEST(ExpandInputs, RecursionTakesTheImagesOfTheTreeFolderByFolder)
{
    UseTree();
    Expansion walked = Expand({"tree", "photos/p.png"}, 1, "tree/out");
    ASSERT_EQ(kPlanOk, walked.result) << walked.err;
    // A folder's files by name (formats read only), then its sub-folders by
    // name, leaving out the output folder; a file argument stays as it is.
    EXPECT_EQ((std::vector<std::string>{"tree/a.png", "tree/b.JPG", "tree/Deeper/c.tif", "tree/Deeper/d.jpeg",
                                        "tree/Deeper/more/e.bmp", "tree/z/f.png", "photos/p.png"}),
              walked.inputs);
    const std::string s(1, kPathSeparator);
    EXPECT_EQ((std::vector<std::string>{"a.png", "b.JPG", "Deeper" + s + "c.tif", "Deeper" + s + "d.jpeg",
                                        "Deeper" + s + "more" + s + "e.bmp", "z" + s + "f.png", "p.png"}),
              walked.relatives);

    // A wildcard matches in every folder of its tree, whatever the extension.
    Expansion matched = Expand({"tree/*.t??"}, 1, "elsewhere");
    ASSERT_EQ(kPlanOk, matched.result) << matched.err;
    EXPECT_EQ((std::vector<std::string>{"tree/notes.txt", "tree/Deeper/c.tif"}), matched.inputs);

    // Without the output folder left out, its files are inputs too.
    EXPECT_EQ(7u, Expand({"tree/"}, 1, "other").inputs.size());

    Expansion empty = Expand({"tree/empty"}, 1);
    EXPECT_EQ(kPlanNoInput, empty.result);
    EXPECT_NE(std::string::npos, empty.err.find("no image file in the tree of 'tree/empty'")) << empty.err;
    Expansion unmatched = Expand({"tree/*.webp"}, 1);
    EXPECT_EQ(kPlanNoInput, unmatched.result);
    EXPECT_NE(std::string::npos, unmatched.err.find("matches '*.webp'")) << unmatched.err;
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
        {"sub/deeper/x.gif", kFormatNone, "sub/deeper/x.png"},  // 11: a relative path keeps its folders
    };
    for (const Case& c : cases) {
        // Cases 1 to 10 are inputs as given, of which the name counts.
        std::string input = c.input;
        if (&c - cases < 10) input = FileNameOf(c.input);
        EXPECT_EQ(c.output, OutputNameFor(input, c.format)) << c.input;
    }
}

struct Planned {
    PlanResult result;
    std::vector<BatchJob> jobs;
    std::string err;
};

// Inputs given as files: each goes under its own name.
Planned Plan(const std::vector<std::string>& paths, const std::string& out_dir, ImageFormat format)
{
    std::vector<BatchInput> inputs;
    for (const std::string& path : paths) inputs.push_back({path, FileNameOf(path.c_str())});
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

TEST(PlanOutputs, ATreeIsMirroredUnderTheFolderAndItsRefusalsHoldAcrossIt)
{
    UseTree();
    const std::string s(1, kPathSeparator);
    std::vector<BatchInput> inputs = {{"tree/Deeper/c.tif", "Deeper" + s + "c.tif"}, {"tree/a.png", "a.png"}};
    std::vector<BatchJob> jobs;
    ASSERT_EQ(kPlanOk, PlanOutputs(inputs, "mirror/", kFormatJpeg, AbsoluteFake, &jobs));
    EXPECT_EQ("mirror/Deeper/c.jpg", jobs[0].output);
    EXPECT_EQ("mirror/a.jpg", jobs[1].output);

    // Two files of one folder meeting in one name, deep in the tree.
    inputs = {{"t/x/p.png", "x" + s + "p.png"}, {"t/x/p.tif", "x" + s + "p.tif"}};
    testing::internal::CaptureStderr();
    EXPECT_EQ(kPlanRefused, PlanOutputs(inputs, "o", kFormatBmp, AbsoluteFake, &jobs));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("t/x/p.png and t/x/p.tif would both be written to o")) << err;
    // The tree mirrored onto itself: each output is its input.
    inputs = {{"t/a.png", "a.png"}, {"t/x/b.png", "x" + s + "b.png"}};
    testing::internal::CaptureStderr();
    EXPECT_EQ(kPlanRefused, PlanOutputs(inputs, "t", kFormatNone, AbsoluteFake, &jobs));
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("would be written over the input t/a.png")) << err;
}

}  // namespace

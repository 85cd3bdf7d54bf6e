// libzq_mesh.so as a host sees it: opened with dlopen, its exports looked up
// with dlsym, its patterns found in zq_mesh/ beside its own file, progress
// through the native window record. Nothing of the core is linked into this
// program; the expected images come from the plain per-pixel rule over the
// pattern generator's own drawings or the hostile table's ink maps.
#include "fuzz/hostile_patterns.h"
#include "include/zq_mesh.h"
#include "patterns/pattern_set.h"
#include "plugin/settings.h"
#include "tests/kit/bmp_builder.h"
#include "tests/kit/ink_rule.h"
#include "tests/kit/memory_image.h"
#include "tests/kit/settings_record.h"
#include "tests/native/library/library_scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using kit::Bytes;
using library_scratch::CopyLibraryInto;
using library_scratch::kBuiltLibrary;
using library_scratch::WriteFile;

struct Library {
    void* handle = nullptr;
    FilterGetTitleProc get_title = nullptr;
    FilterProcProc filter = nullptr;
};

Library Open(const std::string& path)
{
    Library library;
    library.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(nullptr, library.handle) << path << ": " << dlerror();
    if (!library.handle) return library;
    library.get_title = reinterpret_cast<FilterGetTitleProc>(dlsym(library.handle, "FilterGetTitle"));
    library.filter = reinterpret_cast<FilterProcProc>(dlsym(library.handle, "FilterProc"));
    EXPECT_NE(nullptr, library.get_title);
    EXPECT_NE(nullptr, library.filter);
    return library;
}

void Close(Library& library)
{
    if (library.handle) {
        EXPECT_EQ(0, dlclose(library.handle));
    }
    library = Library();
}

std::string ScratchFolder(const std::string& name) { return library_scratch::ScratchFolder("library", name); }

void WriteSettings(const std::string& settings_dir, int32_t red, int32_t green, int32_t blue,
                   const std::string& pattern_name)
{
    ASSERT_LT(pattern_name.size(), sizeof MeshSettings::pattern_name);
    WriteFile(settings_dir + kSettingsFileName, kit::BytesOf(kit::SettingsRecord(red, green, blue, pattern_name)));
}

// One black pixel: all ink. One white pixel: none.
Bytes OnePixelPattern(bool ink)
{
    kit::BmpPicture picture;
    picture.pixels = {ink ? 0u : 0xFFFFFFu};
    return kit::BmpBytes(picture);
}

// The image the row callbacks work on; they take no context of their own.
kit::MemoryImage* current_image = nullptr;

// Rows are copied only for a call that asks for the whole row (0 to width - 1,
// extra -1): one of any other span copies nothing, so the pixels show it.
bool WholeRowAsked(const kit::MemoryImage& image, int32_t x_first, int32_t x_last, int32_t extra)
{
    return x_first == 0 && x_last == image.width - 1 && extra == -1;
}

int ReadRow(int32_t row, int32_t x_first, int32_t x_last, uint8_t* pixels, int32_t extra)
{
    kit::MemoryImage& image = *current_image;
    image.calls.push_back({'r', row, x_first, x_last, extra, pixels});
    if (WholeRowAsked(image, x_first, x_last, extra)) kit::CopyRowToBuffer(image, row, pixels);
    return 1;
}

int WriteRow(int32_t row, int32_t x_first, int32_t x_last, uint8_t* pixels, int32_t extra)
{
    kit::MemoryImage& image = *current_image;
    image.calls.push_back({'w', row, x_first, x_last, extra, pixels});
    if (WholeRowAsked(image, x_first, x_last, extra)) kit::CopyBufferToRow(image, row, pixels);
    return 1;
}

// The native window record's callback, with the image as its context.
void ReceiveProgress(void* context, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    auto* image = static_cast<kit::MemoryImage*>(context);
    image->messages.push_back({message, wparam, lparam, image->calls.size()});
}

// FilterProc over the image, with the window record or a null window.
int RunFilter(const Library& library, kit::MemoryImage& image, const std::string& settings_dir, bool window = true)
{
    current_image = &image;
    ZqMeshProgress progress = {ReceiveProgress, &image};
    FilterImageInfo info = {image.width, image.height};
    RowProc read_cell = ReadRow;
    RowProc write_cell = WriteRow;
    int result = library.filter(window ? &progress : nullptr, &info, &write_cell, &read_cell, settings_dir.c_str());
    current_image = nullptr;
    return result;
}

kit::MemoryImage Image(int32_t width, int32_t height)
{
    kit::MemoryImage image;
    kit::FillImage(image, width, height);
    return image;
}

// A run that could not start: 0, and nothing sent, called or changed.
void ExpectRefused(const Library& library, const std::string& settings_dir, const std::string& what)
{
    kit::MemoryImage image = Image(5, 4);
    const Bytes original = image.pixels;
    EXPECT_EQ(0, RunFilter(library, image, settings_dir)) << what;
    EXPECT_TRUE(image.calls.empty()) << what;
    EXPECT_TRUE(image.messages.empty()) << what;
    EXPECT_TRUE(image.pixels == original) << what;
}

// A run with an all-ink pattern and the fill red 1, green 2, blue 3: every
// pixel takes the fill.
void ExpectFilled(const Library& library, const std::string& settings_dir, const std::string& what)
{
    kit::MemoryImage image = Image(3, 2);
    Bytes expected = image.pixels;
    for (size_t at = 0; at < expected.size(); at += 3) memcpy(&expected[at], "\x03\x02\x01", 3);
    EXPECT_EQ(1, RunFilter(library, image, settings_dir)) << what;
    EXPECT_TRUE(image.pixels == expected) << what;
}

// The lines a command printed; empty when it could not run.
std::vector<std::string> OutputLines(const std::string& command)
{
    std::vector<std::string> lines;
    FILE* output = popen(command.c_str(), "r");
    if (!output) return lines;
    char line[1024];
    while (fgets(line, sizeof line, output)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        lines.push_back(text);
    }
    EXPECT_EQ(0, pclose(output)) << command;
    return lines;
}

}  // namespace

// The dynamic symbol table defines the two exports and the native interface
// for hosts, nothing else.
TEST(LoadedLibrary, ExportsExactlyTheHostInterfaces)
{
    std::set<std::string> defined;
    for (const std::string& line : OutputLines("nm -D --defined-only '" + kBuiltLibrary + "'")) {
        // "<address> <type> <name>"
        size_t name_at = line.rfind(' ');
        defined.insert(line.substr(name_at + 1));
    }
    EXPECT_EQ((std::set<std::string>{"FilterGetTitle", "FilterProc", "zq_mesh_run", "zq_mesh_status_text",
                                     "zq_mesh_pattern_load", "zq_mesh_pattern_size", "zq_mesh_pattern_ink_row",
                                     "zq_mesh_pattern_free", "zq_mesh_pattern_names"}),
              defined);
}

// Its soname carries the major version; it needs the C library and no C++
// runtime (the sanitizers' runtimes aside, in a sanitized build), so a C host
// loads it as it loads any other library.
TEST(LoadedLibrary, NeedsTheCLibraryAlone)
{
    std::set<std::string> needed;
    std::string soname;
    for (const std::string& line : OutputLines("readelf -d '" + kBuiltLibrary + "'")) {
        size_t open = line.find('[');
        size_t close = line.find(']');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::string value = line.substr(open + 1, close - open - 1);
        if (line.find("(NEEDED)") != std::string::npos && value.find("san.so") == std::string::npos)
            needed.insert(value);
        if (line.find("(SONAME)") != std::string::npos) soname = value;
    }
    EXPECT_EQ((std::set<std::string>{"libc.so.6", "libm.so.6"}), needed);
    EXPECT_EQ("libzq_mesh.so.1", soname);
}

// "Muster", 1 and 10, as the Windows module gives; exactly the title and its
// NUL are written.
TEST(LoadedLibrary, Title)
{
    Library library = Open(kBuiltLibrary);
    ASSERT_NE(nullptr, library.get_title);
    char title[250];
    memset(title, 'x', sizeof title);
    int32_t third = 0, fourth = 0;
    EXPECT_EQ(1, library.get_title(nullptr, title, &third, &fourth));
    EXPECT_STREQ("Muster", title);
    EXPECT_EQ('x', title[7]);
    EXPECT_EQ(1, third);
    EXPECT_EQ(10, fourth);
    Close(library);
}

// Every shipped pattern, from the build's zq_mesh/ beside the library, over an
// image whose width and height are no multiple of the patterns' sizes.
TEST(LoadedLibrary, EveryShippedPatternAsThePlainRule)
{
    Library library = Open(kBuiltLibrary);
    ASSERT_NE(nullptr, library.filter);
    const std::string settings = ScratchFolder("settings");
    const uint8_t fill[3] = {50, 100, 200};  // blue, green, red
    for (int i = 0; i < kShippedPatternCount; ++i) {
        const ShippedPattern& shipped = kShippedPatterns[i];
        PatternImage pattern;
        shipped.draw(pattern);
        const kit::InkMap ink = kit::InkMapOf(pattern.width, pattern.height, [&](int32_t x, int32_t y) {
            uint32_t value = pattern.pixels[static_cast<size_t>(y) * pattern.width + x];
            uint32_t colour = pattern.bits == 24 ? value : pattern.palette[value];
            return (colour & 0xFF) == 0;
        });
        WriteSettings(settings, fill[2], fill[1], fill[0], shipped.file_name);
        kit::MemoryImage image = Image(pattern.width * 2 + 3, 13);
        const Bytes expected = kit::InkRuleResult(image.pixels, image.width, image.height, ink, fill);
        EXPECT_EQ(1, RunFilter(library, image, settings)) << shipped.file_name;
        EXPECT_EQ(kit::EveryRowInTurn(image.height), kit::CallOrderOf(image)) << shipped.file_name;
        EXPECT_TRUE(expected == image.pixels) << shipped.file_name;
    }
    Close(library);
}

// Height 12: before rows 0, 5 and 10 with 0, 41 and 83 per cent, then the end,
// each to the record's callback with its context. A null window gets nothing
// and the run is the same.
TEST(LoadedLibrary, ProgressThroughTheWindowRecord)
{
    Library library = Open(kBuiltLibrary);
    ASSERT_NE(nullptr, library.filter);
    const std::string settings = ScratchFolder("settings");  // no file: mesh1.bmp in black
    kit::MemoryImage image = Image(4, 12);
    EXPECT_EQ(1, RunFilter(library, image, settings));
    const std::vector<kit::ProgressMessage> expected = {
        {kProgressMessage, kProgressRunning, 0, 0},
        {kProgressMessage, kProgressRunning, 41, 10},
        {kProgressMessage, kProgressRunning, 83, 20},
        {kProgressMessage, kProgressDone, 0, 24},
    };
    EXPECT_EQ(expected, image.messages);

    kit::MemoryImage without_window = Image(4, 12);
    EXPECT_EQ(1, RunFilter(library, without_window, settings, false));
    EXPECT_TRUE(without_window.messages.empty());
    EXPECT_EQ(kit::EveryRowInTurn(12), kit::CallOrderOf(without_window));
    EXPECT_TRUE(without_window.pixels == image.pixels);
    Close(library);
}

// A copy of the library finds the patterns beside its own file, not those
// beside the build's, both being loaded at once. Opened by a relative path,
// it keeps its folder after the host changes its current folder.
TEST(LoadedLibrary, FindsThePatternsBesideItsOwnFile)
{
    const std::string scratch = ScratchFolder("install");
    const std::string settings = ScratchFolder("settings");
    WriteSettings(settings, 1, 2, 3, "only-here.bmp");
    char previous[4096];
    ASSERT_NE(nullptr, getcwd(previous, sizeof previous));

    for (bool relative : {false, true}) {
        SCOPED_TRACE(relative ? "opened by a relative path" : "opened by an absolute path");
        const std::string folder = scratch + (relative ? "relative/" : "absolute/");
        std::string copy = CopyLibraryInto(folder);
        WriteFile(folder + "zq_mesh/only-here.bmp", OnePixelPattern(true));
        if (relative) {
            ASSERT_EQ(0, chdir(scratch.c_str()));
            copy = "relative/libzq_mesh.so";
        }
        Library installed = Open(copy);
        Library built = Open(kBuiltLibrary);
        ASSERT_NE(nullptr, installed.filter);
        ASSERT_NE(nullptr, built.filter);
        ASSERT_EQ(0, chdir("/"));

        ExpectFilled(installed, settings, "the copy");
        ExpectRefused(built, settings, "the build's library has no only-here.bmp");
        ASSERT_EQ(0, chdir(previous));
        Close(installed);
        Close(built);
    }
}

// module_dir and the pattern path share the 256-byte path buffers: a folder of
// 238 characters with its '/' leaves room for "zq_mesh/mesh1.bmp" (17), one
// of 239 does not, and one too long for module_dir itself holds no patterns.
TEST(LoadedLibrary, FolderAroundThePathLimit)
{
    const std::string scratch = ScratchFolder("long");
    const std::string settings = ScratchFolder("settings");
    WriteSettings(settings, 1, 2, 3, "mesh1.bmp");
    for (size_t length : {238u, 239u, 300u}) {
        SCOPED_TRACE("folder of " + std::to_string(length));
        // Folders of at most 100 characters each, nested to the length wanted.
        std::string folder = scratch;
        while (folder.size() < length) {
            // A part and its '/'; a long way to go leaves at least two for the last.
            size_t remaining = length - folder.size();
            size_t part = remaining > 101 ? std::min<size_t>(100, remaining - 3) : remaining - 1;
            folder += std::string(part, 'f') + "/";
        }
        ASSERT_EQ(length, folder.size());
        Library library = Open(CopyLibraryInto(folder));
        WriteFile(folder + "zq_mesh/mesh1.bmp", OnePixelPattern(true));
        ASSERT_NE(nullptr, library.filter);
        if (length <= 238)
            ExpectFilled(library, settings, "fits");
        else
            ExpectRefused(library, settings, "too long");
        Close(library);
    }
}

TEST(LoadedLibrary, MissingPatternStartsNothing)
{
    Library library = Open(kBuiltLibrary);
    ASSERT_NE(nullptr, library.filter);
    const std::string settings = ScratchFolder("settings");
    WriteSettings(settings, 1, 2, 3, "absent.bmp");
    ExpectRefused(library, settings, "absent.bmp");
    Close(library);
}

// A backslash is a character of a Linux file name like any other: a settings
// folder with one is that folder, and a pattern name with one names a file of
// the pattern folder, never a path through other folders.
TEST(LoadedLibrary, BackslashIsAnOrdinaryCharacter)
{
    const std::string scratch = ScratchFolder("install");
    Library library = Open(CopyLibraryInto(scratch));
    ASSERT_NE(nullptr, library.filter);
    const std::string patterns = scratch + "zq_mesh/";
    WriteFile(patterns + "ink.bmp", OnePixelPattern(true));
    WriteFile(patterns + "paper.bmp", OnePixelPattern(false));
    WriteFile(patterns + "sub\\name.bmp", OnePixelPattern(true));
    fs::create_directories(patterns + "sub");
    WriteFile(patterns + "sub/name.bmp", OnePixelPattern(false));
    WriteFile(scratch + "outside.bmp", OnePixelPattern(true));

    // "a\b/" and "a/b/" both hold settings; the run reads the folder named.
    const std::string backslashed = scratch + "a\\b/";
    fs::create_directories(backslashed);
    fs::create_directories(scratch + "a/b");
    WriteSettings(backslashed, 1, 2, 3, "ink.bmp");
    WriteSettings(scratch + "a/b/", 1, 2, 3, "paper.bmp");
    ExpectFilled(library, backslashed, "settings folder a\\b/");

    WriteSettings(backslashed, 1, 2, 3, "sub\\name.bmp");
    ExpectFilled(library, backslashed, "the file named sub\\name.bmp");
    WriteSettings(backslashed, 1, 2, 3, "..\\outside.bmp");
    ExpectRefused(library, backslashed, "..\\outside.bmp is no file of the pattern folder");
    Close(library);
}

// The hostile pattern files against the library as it ships: each is refused
// cleanly or read and tiled as its ink map says. The sanitized build watches
// the library's reads and its blocks.
TEST(LoadedLibrary, HostilePatternFiles)
{
    const std::string scratch = ScratchFolder("install");
    const std::string settings = ScratchFolder("settings");
    Library library = Open(CopyLibraryInto(scratch));
    ASSERT_NE(nullptr, library.filter);
    const uint8_t fill[3] = {3, 2, 1};
    for (const hostile::HostilePattern& pattern : hostile::HostilePatterns()) {
        const std::string name = pattern.name + ".bmp";
        WriteFile(scratch + "zq_mesh/" + name, pattern.bytes);
        WriteSettings(settings, fill[2], fill[1], fill[0], name);
        if (pattern.ink.empty()) {
            ExpectRefused(library, settings, name);
            continue;
        }
        const int32_t width = static_cast<int32_t>(pattern.ink[0].size());
        const int32_t height = static_cast<int32_t>(pattern.ink.size());
        kit::MemoryImage image = Image(width + 2, height + 2);
        const Bytes expected =
            kit::InkRuleResult(image.pixels, image.width, image.height, kit::InkMapOfText(pattern.ink), fill);
        EXPECT_EQ(1, RunFilter(library, image, settings)) << name;
        EXPECT_EQ(2 * static_cast<size_t>(image.height), image.calls.size()) << name;
        EXPECT_TRUE(expected == image.pixels) << name;
    }
    Close(library);
}

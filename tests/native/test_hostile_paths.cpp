// Paths at their boundaries and names with spaces and bytes above 127 (text
// in the ANSI code page): every path is built in 256 bytes, so what joins to
// more than 255 characters is refused, never cut or overrun, and everything
// up to 255 works.
#include "colorsel/custom_colors.h"
#include "pattern/library.h"
#include "platform/posix/posix_testing.h"
#include "plugin/module.h"
#include "plugin/pattern_folder.h"
#include "plugin/settings.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace {

// "Gitter äöü ß" in code page 1252, and a name with spaces at both ends.
const std::string kAnsiName = "Gitter \xE4\xF6\xFC \xDF.bmp";
const std::string kSpacedName = " mit  Leerzeichen .bmp";

// A folder below base whose path (with its trailing slash) is `length` long.
std::string FolderOfLength(const std::string& base, size_t length, char filler = 'd')
{
    EXPECT_LT(base.size() + 1, length);
    std::string dir = base + std::string(length - base.size() - 1, filler) + "/";
    EXPECT_EQ(0, mkdir(dir.c_str(), 0755)) << dir;
    return dir;
}

kit::BmpPicture InkPattern()
{
    kit::BmpPicture picture;
    picture.width = 1;
    picture.height = 1;
    return picture;  // one black pixel: ink
}

}  // namespace

// The run reads its settings from folders of up to 244 characters; from a
// longer one it reads nothing and uses the defaults ("mesh1.bmp" in black).
TEST(HostilePaths, SettingsFolderAroundTheLimitInAFilterRun)
{
    std::string module = UseScratchModuleDir("module");
    WriteFileBytes(module + "zq_mesh/mesh1.bmp", kit::BmpBytes(InkPattern()));
    WriteFileBytes(module + "zq_mesh/red.bmp", kit::BmpBytes(InkPattern()));
    std::string base = MakeScratchDir("settings");
    for (size_t length : {243u, 244u, 245u, 300u}) {
        std::string dir = FolderOfLength(base, length);
        WriteSettings(dir, 255, 0, 0, "red.bmp");
        kit::MemoryImage host;
        kit::FillImage(host, 1, 1);
        EXPECT_EQ(1, RunFilter(host, dir)) << length;
        Bytes expected = length <= 244 ? Bytes{0, 0, 255} : Bytes{0, 0, 0};
        EXPECT_EQ(expected, host.pixels) << length;
    }
}

// "coldlg.dat" is 10 characters: the folder may have 245.
TEST(HostilePaths, CustomColoursFolderAroundTheLimit)
{
    std::string base = MakeScratchDir("settings");
    for (size_t length : {244u, 245u, 246u, 255u}) {
        std::string dir = FolderOfLength(base, length);
        Bytes file(kCustomColorsFileSize, 0x42);
        WriteFileBytes(dir + kCustomColorsFileName, file);
        memset(custom_colors, 0, sizeof custom_colors);
        bool fits = length <= 245;
        EXPECT_EQ(fits ? 1 : 0, LoadCustomColors(dir.c_str())) << length;
        EXPECT_EQ(fits ? 0x42424242u : 0u, custom_colors[29]) << length;
        custom_colors[0] = 7;
        EXPECT_EQ(fits ? 1 : 0, SaveCustomColors(dir.c_str())) << length;
        EXPECT_EQ(fits ? 7 : 0x42, ReadFileBytes(dir + kCustomColorsFileName)[0]) << length;
    }
}

// The search text "zq_mesh\*.bmp" has 13 characters: a module folder of 242
// is searched, one of 243 is not (and nothing is listed rather than a cut
// path searched).
TEST(HostilePaths, ModuleFolderAroundTheSearchLimit)
{
    std::string base = MakeScratchDir("module");
    for (size_t length : {241u, 242u, 243u}) {
        std::string dir = FolderOfLength(base, length, 'm');
        ASSERT_EQ(0, mkdir((dir + "zq_mesh").c_str(), 0755));
        WriteFileBytes(dir + "zq_mesh/a.bmp", kit::BmpBytes(InkPattern()));
        memcpy(module_dir, dir.c_str(), dir.size() + 1);
        char folder[kPathSize];
        PatternFolderPath(folder, "");
        EXPECT_EQ(length <= 242 ? 1 : 0, ScanPatterns(folder, kCountNames)) << length;
        EXPECT_EQ(0, PosixWaitCursorDepth());
    }
}

// An unknown module folder (the module's path too long, or without a
// backslash) is looked in nowhere, not in the current folder either, though
// that holds a pattern folder with the selected pattern and bitmaps of its
// own: the run does not start, the scan lists nothing and the preview gets no
// pattern.
TEST(HostilePaths, UnknownModuleFolderFindsNoPatternAnywhere)
{
    std::string here = MakeScratchDir("current");
    ASSERT_EQ(0, mkdir((here + "zq_mesh").c_str(), 0755));
    WriteFileBytes(here + "zq_mesh/mesh1.bmp", kit::BmpBytes(InkPattern()));
    WriteFileBytes(here + "mesh1.bmp", kit::BmpBytes(InkPattern()));
    std::string settings = MakeScratchDir("settings");  // no file: "mesh1.bmp" is selected
    InCurrentFolder current(here);
    ASSERT_TRUE(current.entered);
    module_dir[0] = '\0';

    kit::MemoryImage host;
    kit::FillImage(host, 2, 2);
    const Bytes original = host.pixels;
    EXPECT_EQ(0, RunFilter(host, settings));
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(original, host.pixels);

    char folder[kPathSize];
    EXPECT_EQ(0, PatternFolderPath(folder, ""));
    EXPECT_STREQ("", folder);
    EXPECT_EQ(0, ScanPatterns(folder, kCountNames));
    EXPECT_EQ(0, BuildPatternLibrary(folder));
    EXPECT_EQ(0, PosixWaitCursorDepth());

    LoadSettings(settings.c_str());
    int32_t width = 0, height = 0;
    EXPECT_EQ(nullptr, LoadSelectedPattern(&width, &height));
}

// Spaces and bytes above 127 go through unchanged: in the module folder, the
// pattern name, the settings folder, the library's list and the saved record.
TEST(HostilePaths, SpacesAndAnsiBytesInEveryPart)
{
    std::string base = MakeScratchDir("paths");
    std::string module = base + "Module \xC4rger/";
    std::string settings = base + "Einstellungen \xE9t\xE9 /";
    ASSERT_EQ(0, mkdir(module.c_str(), 0755));
    ASSERT_EQ(0, mkdir((module + "zq_mesh").c_str(), 0755));
    ASSERT_EQ(0, mkdir(settings.c_str(), 0755));
    memcpy(module_dir, module.c_str(), module.size() + 1);

    for (const std::string& name : {kAnsiName, kSpacedName}) {
        WriteFileBytes(module + "zq_mesh/" + name, kit::BmpBytes(InkPattern()));
        WriteSettings(settings, 10, 20, 30, name);
        kit::MemoryImage host;
        kit::FillImage(host, 2, 1);
        EXPECT_EQ(1, RunFilter(host, settings)) << name;
        EXPECT_EQ(Bytes({30, 20, 10, 30, 20, 10}), host.pixels) << name;

        LoadSettings(settings.c_str());
        EXPECT_EQ(name, mesh_settings.pattern_name);
        EXPECT_EQ(1, SaveSettings(settings.c_str()));
        EXPECT_EQ(0, memcmp(ReadFileBytes(settings + kSettingsFileName).data() + 16, name.c_str(), name.size() + 1));
    }

    ASSERT_EQ(1, BuildPatternLibrary((module + "zq_mesh/").c_str()));
    ASSERT_EQ(2, pattern_library.count);
    std::vector<std::string> listed = {pattern_library.name_table[0], pattern_library.name_table[1]};
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> written = {kAnsiName, kSpacedName};
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, listed);
    FreePatternLibrary();

    custom_colors[3] = 0x00123456;
    EXPECT_EQ(1, SaveCustomColors(settings.c_str()));
    custom_colors[3] = 0;
    EXPECT_EQ(1, LoadCustomColors(settings.c_str()));
    EXPECT_EQ(0x00123456u, custom_colors[3]);
}

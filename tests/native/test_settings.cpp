// The settings file: the record's 272-byte memory image, short and long files,
// the defaults, and saves that fail without losing the old file.
#include "colorsel/custom_colors.h"
#include "platform/posix/posix_testing.h"
#include "plugin/settings.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

static Bytes RecordBytes()
{
    Bytes bytes(sizeof mesh_settings);
    memcpy(bytes.data(), &mesh_settings, bytes.size());
    return bytes;
}

// The defaults as bytes: all zero but the name "mesh1.bmp" at offset 16.
static Bytes DefaultRecordBytes()
{
    Bytes bytes(sizeof mesh_settings, 0);
    memcpy(bytes.data() + 16, "mesh1.bmp", 10);
    return bytes;
}

static Bytes NumberedBytes(size_t count)
{
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

TEST(SettingsFile, MissingFileGivesDefaultsAndCreatesNothing)
{
    std::string dir = MakeScratchDir("settings");
    memset(&mesh_settings, 0x5A, sizeof mesh_settings);
    LoadSettings(dir.c_str());
    EXPECT_EQ(0, mesh_settings.red);
    EXPECT_EQ(0, mesh_settings.green);
    EXPECT_EQ(0, mesh_settings.blue);
    EXPECT_EQ(0u, mesh_settings.reserved);
    EXPECT_STREQ("mesh1.bmp", mesh_settings.pattern_name);
    EXPECT_EQ(DefaultRecordBytes(), RecordBytes());
    EXPECT_TRUE(FolderEntries(dir).empty());
}

TEST(SettingsFile, FullRecordPassesThroughLoadAndSaveByteForByte)
{
    std::string dir = MakeScratchDir("settings");
    Bytes file = NumberedBytes(272);
    file[16] = 'a';
    file[17] = '\0';  // the bytes after the name's NUL are carried too
    WriteFileBytes(dir + "zq_mesh.dat", file);

    LoadSettings(dir.c_str());
    EXPECT_EQ(file, RecordBytes());
    EXPECT_STREQ("a", mesh_settings.pattern_name);
    EXPECT_EQ(1, SaveSettings(dir.c_str()));
    EXPECT_EQ(file, ReadFileBytes(dir + "zq_mesh.dat"));
}

// A short file replaces the bytes it holds, the rest are the defaults, and
// what an earlier load left in the record never counts.
TEST(SettingsFile, ShortFileGivesItsBytesOverTheDefaults)
{
    std::string dir = MakeScratchDir("settings");
    WriteFileBytes(dir + "zq_mesh.dat", NumberedBytes(272));
    LoadSettings(dir.c_str());

    const Bytes eight = {1, 0, 0, 0, 2, 0, 0, 0};
    WriteFileBytes(dir + "zq_mesh.dat", eight);
    for (uint8_t before : {0x00, 0x5A}) {
        memset(&mesh_settings, before, sizeof mesh_settings);
        LoadSettings(dir.c_str());
        EXPECT_EQ(1, mesh_settings.red);
        EXPECT_EQ(2, mesh_settings.green);
        Bytes expected = DefaultRecordBytes();
        memcpy(expected.data(), eight.data(), eight.size());
        EXPECT_EQ(expected, RecordBytes()) << "record held " << int(before) << " before";
    }

    // An empty file is the defaults too.
    WriteFileBytes(dir + "zq_mesh.dat", {});
    LoadSettings(dir.c_str());
    EXPECT_EQ(DefaultRecordBytes(), RecordBytes());
}

TEST(SettingsFile, LongFileGivesItsFirst272BytesAndSaveWrites272)
{
    std::string dir = MakeScratchDir("settings");
    Bytes file = NumberedBytes(300);
    WriteFileBytes(dir + "zq_mesh.dat", file);
    LoadSettings(dir.c_str());
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 272), RecordBytes());
    EXPECT_EQ(1, SaveSettings(dir.c_str()));
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 272), ReadFileBytes(dir + "zq_mesh.dat"));
}

TEST(SettingsFile, ComponentsOutsideTheByteRangeAreKeptAsTheyAre)
{
    std::string dir = MakeScratchDir("settings");
    WriteSettings(dir, 300, -1, 70000, "x.bmp");
    LoadSettings(dir.c_str());
    EXPECT_EQ(300, mesh_settings.red);
    EXPECT_EQ(-1, mesh_settings.green);
    EXPECT_EQ(70000, mesh_settings.blue);
}

// Each save that cannot complete reports 0 and leaves the old file whole, and
// no half-written file stays behind.
TEST(SettingsFile, FailedSavesLeaveTheOldFileAsItWas)
{
    std::string dir = MakeScratchDir("settings");
    Bytes old_file = NumberedBytes(272);
    WriteFileBytes(dir + "zq_mesh.dat", old_file);
    LoadSettings(dir.c_str());
    mesh_settings.red = 99;

    // A write that fails part-way (a full disk).
    for (int64_t limit : {0, 1, 100, 271}) {
        PosixSetRecordWriteLimit(limit);
        EXPECT_EQ(0, SaveSettings(dir.c_str())) << "limit " << limit;
        PosixSetRecordWriteLimit(-1);
        EXPECT_EQ(old_file, ReadFileBytes(dir + "zq_mesh.dat")) << "limit " << limit;
        EXPECT_EQ(std::vector<std::string>{"zq_mesh.dat"}, FolderEntries(dir));
    }

    // A read-only file.
    ASSERT_EQ(0, chmod((dir + "zq_mesh.dat").c_str(), 0444));
    EXPECT_EQ(0, SaveSettings(dir.c_str()));
    EXPECT_EQ(old_file, ReadFileBytes(dir + "zq_mesh.dat"));
    ASSERT_EQ(0, chmod((dir + "zq_mesh.dat").c_str(), 0644));

    // A folder that is not there.
    EXPECT_EQ(0, SaveSettings((dir + "gone/").c_str()));
    EXPECT_FALSE(FileExists(dir + "gone"));

    // And the next load reads the old content.
    LoadSettings(dir.c_str());
    EXPECT_EQ(old_file, RecordBytes());
}

// A settings folder of up to 244 characters fits "zq_mesh.dat" into 255; a
// longer one is refused: no file is opened or written.
TEST(SettingsFile, SettingsFolderLengthLimit)
{
    std::string base = MakeScratchDir("settings");
    for (size_t length : {243u, 244u, 245u, 300u}) {
        ASSERT_LT(base.size() + 1, length);
        std::string dir = base + std::string(length - base.size() - 1, 'd') + "/";
        ASSERT_EQ(length, dir.size());
        ASSERT_EQ(0, mkdir(dir.c_str(), 0755));
        WriteSettings(dir, 10, 20, 30, "fits.bmp");
        Bytes before = ReadFileBytes(dir + "zq_mesh.dat");

        LoadSettings(dir.c_str());
        bool fits = length <= 244;
        EXPECT_EQ(fits ? 10 : 0, mesh_settings.red) << length;
        EXPECT_STREQ(fits ? "fits.bmp" : "mesh1.bmp", mesh_settings.pattern_name) << length;
        mesh_settings.red = 77;
        EXPECT_EQ(fits ? 1 : 0, SaveSettings(dir.c_str())) << length;
        if (!fits) EXPECT_EQ(before, ReadFileBytes(dir + "zq_mesh.dat")) << length;
    }
}

// A host that names no settings folder gets neither file: not the settings
// from the current folder, nor the custom colours (the options dialog keeps
// the empty folder for them), though the current folder holds both files.
TEST(SettingsFile, EmptyFolderReadsAndWritesNeitherFile)
{
    std::string here = MakeScratchDir("current");
    InCurrentFolder current(here);
    ASSERT_TRUE(current.entered);
    WriteSettings("", 10, 20, 30, "here.bmp");
    WriteFileBytes(kCustomColorsFileName, NumberedBytes(kCustomColorsFileSize));
    const Bytes settings_before = ReadFileBytes(kSettingsFileName);

    memset(&mesh_settings, 0x5A, sizeof mesh_settings);
    LoadSettings("");
    EXPECT_EQ(DefaultRecordBytes(), RecordBytes()) << "the defaults, not the current folder's file";
    mesh_settings.red = 77;
    EXPECT_EQ(0, SaveSettings(""));

    custom_colors[0] = 0x00ABCDEF;
    EXPECT_EQ(0, LoadCustomColors(""));
    EXPECT_EQ(0x00ABCDEFu, custom_colors[0]);
    EXPECT_EQ(0, SaveCustomColors(""));

    EXPECT_EQ(settings_before, ReadFileBytes(kSettingsFileName));
    EXPECT_EQ(NumberedBytes(kCustomColorsFileSize), ReadFileBytes(kCustomColorsFileName));
    EXPECT_EQ(2u, FolderEntries(here).size());
}

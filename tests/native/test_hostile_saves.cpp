// Saves that cannot complete lose nothing: for the settings file and the
// custom-colours file alike, on a read-only file, a read-only folder, a folder
// that vanished, a write that fails part-way and a full file system, the old
// file stays byte for byte, the save reports failure, no half-written file is
// left beside it, and the next load reads the old content.
#include "colorsel/custom_colors.h"
#include "platform/posix/posix_testing.h"
#include "plugin/settings.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One of the two record files: how to fill its record with something new,
// save it, and load it; and the record's bytes.
struct RecordFile {
    const char* name;
    size_t size;
    void (*change)();
    int (*save)(const std::string& dir);
    void (*load)(const std::string& dir);
    Bytes (*bytes)();
};

Bytes SettingsBytes()
{
    Bytes out(sizeof mesh_settings);
    memcpy(out.data(), &mesh_settings, out.size());
    return out;
}

Bytes ColourBytes()
{
    Bytes out(kCustomColorsFileSize);
    for (int32_t slot = 0; slot < kCustomColorSlots; ++slot)
        for (int i = 0; i < 4; ++i) out[4 * slot + i] = static_cast<uint8_t>(custom_colors[slot] >> (8 * i));
    return out;
}

const RecordFile kSettingsFile = {
    "settings", 272,
    [] { memset(&mesh_settings, 0x66, sizeof mesh_settings); },
    [](const std::string& dir) { return SaveSettings(dir.c_str()); },
    [](const std::string& dir) { LoadSettings(dir.c_str()); },
    SettingsBytes,
};
const RecordFile kColoursFile = {
    "custom colours", 120,
    [] { memset(custom_colors, 0x66, sizeof custom_colors); },
    [](const std::string& dir) { return SaveCustomColors(dir.c_str()); },
    [](const std::string& dir) { LoadCustomColors(dir.c_str()); },
    ColourBytes,
};
const RecordFile* const kRecordFiles[] = {&kSettingsFile, &kColoursFile};

std::string PathOf(const RecordFile& file, const std::string& dir)
{
    return dir + (&file == &kSettingsFile ? kSettingsFileName : kCustomColorsFileName);
}

Bytes OldContent(size_t size)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 11 + 5);
    return bytes;
}

// How a save is made to fail: `prepare` runs on the empty folder before the
// old file is written, `break_it` after it was loaded. Both give false when
// the machine does not allow the fault (the case is then skipped).
struct Fault {
    const char* what;
    std::function<bool(const std::string& dir)> prepare;
    std::function<bool(const std::string& dir, const std::string& path)> break_it;
    std::vector<std::string> extra_entries;  // left in the folder by the fault itself
    std::function<void(const std::string& dir)> restore;  // so that the folder can be removed
};

struct FailedSave : ::testing::Test {
    std::vector<std::string> mounted;  // tmpfs mounts of ours, unmounted after the test

    void TearDown() override
    {
        PosixSetRecordWriteLimit(-1);
        for (const std::string& dir : mounted) EXPECT_EQ(0, umount2(dir.c_str(), MNT_DETACH)) << strerror(errno);
        mounted.clear();
    }

    bool Mount(const std::string& dir, const char* options)
    {
        if (mount("tmpfs", dir.c_str(), "tmpfs", 0, options) != 0) return false;
        mounted.push_back(dir);
        return true;
    }

    // Writes the old file, loads it, changes the record in memory, breaks the
    // folder, saves, and checks that nothing was lost. False when skipped.
    bool ExpectNothingLost(const RecordFile& file, const Fault& fault)
    {
        SCOPED_TRACE(std::string(file.name) + ", " + fault.what);
        std::string dir = MakeScratchDir(std::string(file.name == kSettingsFile.name ? "s-" : "c-") + fault.what);
        if (fault.prepare && !fault.prepare(dir)) return false;
        Bytes old = OldContent(file.size);
        std::string path = PathOf(file, dir);
        WriteFileBytes(path, old);
        file.load(dir);
        EXPECT_EQ(old, file.bytes());
        file.change();

        if (!fault.break_it(dir, path)) return false;
        EXPECT_EQ(0, file.save(dir));
        PosixSetRecordWriteLimit(-1);

        EXPECT_EQ(old, ReadFileBytes(path));
        std::vector<std::string> expected_entries = fault.extra_entries;
        expected_entries.push_back(PathOf(file, ""));
        std::vector<std::string> entries = FolderEntries(dir);
        std::sort(entries.begin(), entries.end());
        std::sort(expected_entries.begin(), expected_entries.end());
        EXPECT_EQ(expected_entries, entries) << "no half-written file stays behind";
        file.change();
        file.load(dir);
        EXPECT_EQ(old, file.bytes()) << "the next load reads the old content";
        if (fault.restore) fault.restore(dir);
        return true;
    }
};

// Fills the file system of dir until a write finds no room.
bool FillUp(const std::string& dir)
{
    int filler = open((dir + "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (filler < 0) return false;
    char block[1024] = {};
    while (write(filler, block, sizeof block) > 0) {
    }
    int full = errno == ENOSPC;
    while (write(filler, block, 1) > 0) {
    }
    close(filler);
    return full;
}

}  // namespace

TEST_F(FailedSave, ReadOnlyFileAndWritesThatFailPartWay)
{
    for (const RecordFile* file : kRecordFiles) {
        std::vector<Fault> faults = {
            {"read-only file", nullptr,
             [](const std::string&, const std::string& path) { return chmod(path.c_str(), 0444) == 0; }, {}, nullptr},
        };
        // The disk fills before the first byte, after one, halfway, one byte short.
        for (int64_t limit : {int64_t(0), int64_t(1), int64_t(file->size / 2), int64_t(file->size - 1)})
            faults.push_back({"write stops part-way",
                              nullptr,
                              [limit](const std::string&, const std::string&) {
                                  PosixSetRecordWriteLimit(limit);
                                  return true;
                              },
                              {}, nullptr});
        for (const Fault& fault : faults) EXPECT_TRUE(ExpectNothingLost(*file, fault));
    }
}

// Permission bits do not stop root, so there the folder is a tmpfs made
// read-only; elsewhere its write bits are taken away.
TEST_F(FailedSave, ReadOnlyFolder)
{
    bool root = geteuid() == 0;
    for (const RecordFile* file : kRecordFiles) {
        Fault fault = {"read-only folder",
                       [this, root](const std::string& dir) { return !root || Mount(dir, "size=64k"); },
                       [root](const std::string& dir, const std::string&) {
                           if (root) return mount("tmpfs", dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
                           return chmod(dir.c_str(), 0555) == 0;
                       },
                       {},
                       [](const std::string& dir) { chmod(dir.c_str(), 0755); }};
        if (!ExpectNothingLost(*file, fault)) GTEST_SKIP() << "a read-only tmpfs cannot be mounted here: " << strerror(errno);
    }
}

TEST_F(FailedSave, FullFileSystem)
{
    for (const RecordFile* file : kRecordFiles) {
        Fault fault = {"full file system", [this](const std::string& dir) { return Mount(dir, "size=64k"); },
                       [](const std::string& dir, const std::string&) { return FillUp(dir); }, {"filler"}, nullptr};
        if (!ExpectNothingLost(*file, fault)) GTEST_SKIP() << "a small tmpfs cannot be mounted here: " << strerror(errno);
    }
}

// The settings folder was removed with everything in it: the save fails and
// makes no folder again; the next load falls back to what it does without a
// file (defaults for the settings, the slots as they were for the colours).
TEST_F(FailedSave, FolderThatVanished)
{
    for (const RecordFile* file : kRecordFiles) {
        SCOPED_TRACE(file->name);
        std::string dir = MakeScratchDir("vanishing");
        WriteFileBytes(PathOf(*file, dir), OldContent(file->size));
        file->load(dir);
        file->change();
        Bytes changed = file->bytes();
        ASSERT_EQ(0, system(("rm -rf '" + dir + "'").c_str()));

        EXPECT_EQ(0, file->save(dir));
        EXPECT_FALSE(FileExists(dir));
        file->load(dir);
        if (file == &kSettingsFile)
            EXPECT_STREQ("mesh1.bmp", mesh_settings.pattern_name);
        else
            EXPECT_EQ(changed, file->bytes());
    }
}

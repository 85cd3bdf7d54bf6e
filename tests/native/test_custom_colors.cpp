/*
 * Checks how the global array custom_colors travels to and from a 120-byte file: 30 slots of four
 * bytes, low byte first. Each fixture test starts with a new scratch folder and recognisable slot
 * values, puts a file there or sets slots, then calls LoadCustomColors or SaveCustomColors and
 * compares both sides. Load overwrites just the bytes that the file supplies, and a failed save
 * must leave the previous file as it was. The array and the record write limit outlive a test, so
 * the fixture sets the first before each test and lifts the second after it. The last test covers
 * the packing of red, green and blue into a word.
 */
#include "colorsel/custom_colors.h"

#include "platform/posix/posix_testing.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CustomColorsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = MakeScratchDir("settings");
        // Four different bytes in each slot show which of them a load replaced and which it kept.
        for (int32_t slot = 0; slot < kCustomColorSlots; ++slot)
            custom_colors[slot] = 0xA0B0C0D0u + static_cast<uint32_t>(slot);
    }
    // Lifts the limit even when a test stops early at a failed assertion.
    void TearDown() override { PosixSetRecordWriteLimit(-1); }
    std::string FilePath() const { return dir + kCustomColorsFileName; }

    std::string dir;
};

// 120 bytes whose byte i is i + 1, so that every slot's bytes can be told apart.
Bytes CountingFile(size_t size)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
    return bytes;
}

uint32_t WordAt(const Bytes& bytes, size_t at)
{
    // The top byte is widened to unsigned first: as an int, a value of 128 or more shifted by 24
    // would not fit.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace

TEST_F(CustomColorsFile, MissingFileLeavesTheSlots)
{
    EXPECT_EQ(0, LoadCustomColors(dir.c_str()));
    for (int32_t slot = 0; slot < kCustomColorSlots; ++slot)
        EXPECT_EQ(0xA0B0C0D0u + static_cast<uint32_t>(slot), custom_colors[slot]) << slot;
}

TEST_F(CustomColorsFile, FullFileFillsAllThirtySlotsLittleEndian)
{
    WriteFileBytes(FilePath(), CountingFile(kCustomColorsFileSize));
    EXPECT_EQ(1, LoadCustomColors(dir.c_str()));
    EXPECT_EQ(0x04030201u, custom_colors[0]);
    // Slot 7 is bytes 28 to 31, which hold 0x1D to 0x20 with the lowest byte first.
    EXPECT_EQ(0x201F1E1Du, custom_colors[7]);
    EXPECT_EQ(0x78777675u, custom_colors[29]);  // slots without a swatch come from the file too
}

TEST_F(CustomColorsFile, ShortFileReplacesOnlyTheBytesItHolds)
{
    // 50 bytes are twelve whole slots and half of the thirteenth.
    WriteFileBytes(FilePath(), CountingFile(50));
    EXPECT_EQ(1, LoadCustomColors(dir.c_str()));
    EXPECT_EQ(0x302F2E2Du, custom_colors[11]);  // bytes 44..47
    // Slot 12 gets file bytes 48 and 49 as its low bytes and keeps its top two.
    EXPECT_EQ(0xA0B03231u, custom_colors[12]);
    for (int32_t slot = 13; slot < kCustomColorSlots; ++slot)
        EXPECT_EQ(0xA0B0C0D0u + static_cast<uint32_t>(slot), custom_colors[slot]) << slot;
}

TEST_F(CustomColorsFile, LongFileGivesItsFirst120Bytes)
{
    Bytes bytes = CountingFile(200);
    WriteFileBytes(FilePath(), bytes);
    EXPECT_EQ(1, LoadCustomColors(dir.c_str()));
    EXPECT_EQ(WordAt(bytes, 116), custom_colors[29]);
    SaveCustomColors(dir.c_str());
    Bytes saved = ReadFileBytes(FilePath());
    // The save replaces the 200-byte file as a whole; none of its old tail may remain behind the
    // 120 bytes.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + kCustomColorsFileSize), saved);
}

TEST_F(CustomColorsFile, SaveWritesExactly120BytesAndCarriesTopBytes)
{
    for (int32_t slot = 0; slot < kCustomColorSlots; ++slot) custom_colors[slot] = 0;
    custom_colors[7] = ColorWordOf(255, 128, 0);
    custom_colors[3] = 0x7F010203u;  // a top byte as a file may hold it
    ASSERT_EQ(1, SaveCustomColors(dir.c_str()));
    Bytes saved = ReadFileBytes(FilePath());
    ASSERT_EQ(kCustomColorsFileSize, saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        uint8_t expected = 0;
        // Slot 7 lies at bytes 28 to 31 as red, green, blue and a zero. Slot 3 lies at 12 to 15 as
        // 03 02 01 7F, so its top byte is stored as well.
        if (i >= 28 && i < 32) expected = static_cast<uint8_t>((i == 28) ? 255 : (i == 29) ? 128 : 0);
        if (i >= 12 && i < 16) expected = static_cast<uint8_t>(0x7F010203u >> (8 * (i - 12)));
        EXPECT_EQ(expected, saved[i]) << "byte " << i;
    }
    // And the file reads back into the same slots.
    custom_colors[3] = custom_colors[7] = 0;
    // Both slots were cleared just above, so the values checked next can only come from the file.
    EXPECT_EQ(1, LoadCustomColors(dir.c_str()));
    EXPECT_EQ(0x000080FFu, custom_colors[7]);
    EXPECT_EQ(0x7F010203u, custom_colors[3]);
}

TEST_F(CustomColorsFile, FailedSaveLeavesTheOldFile)
{
    Bytes old = CountingFile(kCustomColorsFileSize);
    WriteFileBytes(FilePath(), old);
    PosixSetRecordWriteLimit(50);  // the disk fills up halfway through the record
    EXPECT_EQ(0, SaveCustomColors(dir.c_str()));
    PosixSetRecordWriteLimit(-1);
    // The record stopped at 50 of 120 bytes, yet all the old bytes must still be there.
    EXPECT_EQ(old, ReadFileBytes(FilePath()));
}

TEST_F(CustomColorsFile, OverlongFolderReadsAndWritesNothing)
{
    // A folder whose path leaves no room for "coldlg.dat" in 255 characters.
    std::string long_dir = dir + std::string(250 - dir.size(), 'd') + "/";
    // The folder itself, 251 characters, fits the buffer. Only with the 10 of the file name does
    // the path reach 261 and become too long.
    ASSERT_LT(long_dir.size(), kPathSize);
    char path[kPathSize];
    EXPECT_EQ(0, CustomColorsPath(path, long_dir.c_str()));
    EXPECT_STREQ("", path);
    EXPECT_EQ(0, LoadCustomColors(long_dir.c_str()));
    EXPECT_EQ(0, SaveCustomColors(long_dir.c_str()));
    EXPECT_EQ(0xA0B0C0D0u, custom_colors[0]);
}

TEST_F(CustomColorsFile, NoRememberedFolderReadsAndWritesNothing)
{
    // What is left when the host's folder was too long to be remembered: an
    // empty folder.
    std::string here = MakeScratchDir("current");
    // An empty folder joined to the file name would be a relative path. A readable file is
    // therefore put in the current folder, where a load would find it and a save would overwrite
    // it.
    InCurrentFolder current(here);
    ASSERT_TRUE(current.entered);
    WriteFileBytes(kCustomColorsFileName, CountingFile(kCustomColorsFileSize));
    EXPECT_EQ(0, LoadCustomColors(""));
    EXPECT_EQ(0xA0B0C0D0u, custom_colors[0]);
    EXPECT_EQ(0, SaveCustomColors(""));
    EXPECT_EQ(CountingFile(kCustomColorsFileSize), ReadFileBytes(kCustomColorsFileName));
}

TEST(ColorWord, TakesTheLowBytesOfEachComponent)
{
    EXPECT_EQ(0x000080FFu, ColorWordOf(255, 128, 0));
    // Each component is cut to its low byte: 0x101 becomes 1. Red is the lowest byte of the word,
    // and the getters below ignore the top one.
    EXPECT_EQ(0x00030201u, ColorWordOf(0x101, 0x202, 0x303));
    EXPECT_EQ(255, RedOfWord(0xFF0080FFu));
    EXPECT_EQ(128, GreenOfWord(0xFF0080FFu));
    EXPECT_EQ(0, BlueOfWord(0xFF0080FFu));
}

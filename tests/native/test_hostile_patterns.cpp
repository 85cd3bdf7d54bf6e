// Hostile pattern files through the whole filter run: each is refused cleanly
// (result 0, no message, no callback, the image untouched, every block given
// back) or read and tiled correctly where the file is one the design reads.
#include "fuzz/hostile_patterns.h"
#include "pattern/convert.h"
#include "pattern/dib.h"
#include "platform/platform.h"
#include "platform/posix/posix_testing.h"
#include "plugin/filter.h"
#include "support/fixtures.h"
#include "tests/kit/hostile_entries_posix.h"
#include "tests/kit/ink_rule.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct HostilePatternRun : ::testing::Test {
    std::string module;
    std::string settings;

    void SetUp() override
    {
        module = UseScratchModuleDir("module");
        settings = MakeScratchDir("settings");
    }
};

const uint8_t kFill[3] = {33, 22, 11};  // blue, green, red

// Runs the filter over `name` and checks the outcome the case expects: with an
// ink map the tiled image, without one a clean refusal.
void ExpectRun(const std::string& settings, const std::string& name, const std::vector<std::string>& ink)
{
    WriteSettings(settings, kFill[2], kFill[1], kFill[0], name);
    kit::MemoryImage host;
    int32_t width = ink.empty() ? 4 : static_cast<int32_t>(ink[0].size()) + 2;
    int32_t height = ink.empty() ? 3 : static_cast<int32_t>(ink.size()) + 2;
    kit::FillImage(host, width, height);
    Bytes original = host.pixels;
    size_t held = PosixBlockBytesHeld();

    int result = RunFilter(host, settings);

    EXPECT_EQ(held, PosixBlockBytesHeld()) << name << ": every block given back";
    EXPECT_EQ(0, PosixWaitCursorDepth()) << name;
    if (ink.empty()) {
        EXPECT_EQ(0, result) << name;
        EXPECT_TRUE(host.calls.empty()) << name;
        EXPECT_TRUE(host.messages.empty()) << name;
        EXPECT_TRUE(original == host.pixels) << name;
    } else {
        EXPECT_EQ(1, result) << name;
        EXPECT_EQ(2 * static_cast<size_t>(height), host.calls.size()) << name;
        EXPECT_TRUE(kit::InkRuleResult(original, width, height, kit::InkMapOfText(ink), kFill) == host.pixels)
            << name;
    }
}

}  // namespace

TEST_F(HostilePatternRun, EachFileIsRefusedCleanlyOrReadCorrectly)
{
    for (const hostile::HostilePattern& pattern : hostile::HostilePatterns()) {
        std::string name = pattern.name + ".bmp";
        WriteFileBytes(module + "zq_mesh/" + name, pattern.bytes);
        ExpectRun(settings, name, pattern.ink);
    }
}

// Every header field and every other byte up to the first pixel: a flipped
// byte is refused or read, never read out of bounds (the sanitized build
// catches that), and never leaks.
TEST_F(HostilePatternRun, EveryHeaderByteFlipped)
{
    const kit::Bytes base = hostile::Base8();
    for (size_t at = kit::kHeaderSizeAt; at < kit::kTableAt; ++at) {
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            WriteFileBytes(module + "zq_mesh/flip.bmp", kit::Flipped(base, at, flip));
            WriteSettings(settings, 1, 2, 3, "flip.bmp");
            kit::MemoryImage host;
            kit::FillImage(host, 6, 4);
            size_t held = PosixBlockBytesHeld();
            int result = RunFilter(host, settings);
            EXPECT_EQ(held, PosixBlockBytesHeld()) << at << " ^ " << int(flip);
            EXPECT_EQ(result ? 8u : 0u, host.calls.size()) << at << " ^ " << int(flip);
        }
    }
}

// The other entries a pattern folder may hold: each is refused for what it
// is, without waiting (a FIFO without a writer) and without reading more than
// its header, or read as its ink map says; gigabytes no header asks for cost
// nothing. A run that waits is ended by the alarm: a hang check, not a timing.
TEST_F(HostilePatternRun, EachEntryIsRefusedWithoutWaitingOrRead)
{
    alarm(120);
    for (const hostile::HostileEntry& entry : hostile::HostileEntries()) {
        SCOPED_TRACE(entry.name);
        ASSERT_EQ(1, kit::MakeHostileEntry(module + "zq_mesh/", entry));
        const std::string name = entry.name + ".bmp";
        PosixResetBlockBytesPeak();
        const size_t held = PosixBlockBytesHeld();
        ExpectRun(settings, name, entry.ink);
        EXPECT_LT(PosixBlockBytesPeak() - held, size_t{1} << 20) << "the file was read beyond its header";
        const char* why = nullptr;
        PackedDib* dib = LoadPackedDibTellingWhy((module + "zq_mesh/" + name).c_str(), &why);
        EXPECT_EQ(entry.refusal == nullptr, dib != nullptr);
        if (entry.refusal) {
            EXPECT_STREQ(entry.refusal, why);
        }
        FreeBlock(dib);
    }
    alarm(0);
}

TEST_F(HostilePatternRun, MissingFile)
{
    ExpectRun(settings, "absent.bmp", {});
    const char* why = nullptr;
    EXPECT_EQ(nullptr, LoadPackedDibTellingWhy((module + "zq_mesh/absent.bmp").c_str(), &why));
    EXPECT_STREQ(kNoSuchFile, why);
}

// A file the fuzzer found while the ink pass was being reworked: a 1-bit
// pattern 64 wide over an image 253 wide once read past the fill colour. The
// run must give what the converted pattern's own pixels say.
TEST_F(HostilePatternRun, OneBitSixtyFourWideOverAnOddWidth)
{
    const Bytes file = {
        0x42, 0x4d, 0x4a, 0x00, 0x00, 0x00, 0x6a, 0x00, 0x00, 0x00, 0x3e, 0x00, 0x00, 0x00,  // file header
        0x28, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,  // 40 bytes, 64 x 3
        0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0c, 0x13, 0x0b, 0x00,  // 1 plane, 1 bit, no compression
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0xff, 0xff, 0x80, 0xf2, 0x00, 0x70, 0x62, 0x00,  // entry 0 paper, entry 1 ink
        0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
        0xff, 0xa0, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x28, 0x00,
    };
    WriteFileBytes(module + "zq_mesh/found.bmp", file);
    PackedDib* pattern = LoadPattern24((module + "zq_mesh/found.bmp").c_str());
    ASSERT_NE(nullptr, pattern);
    std::vector<std::string> ink(3, std::string(64, '.'));
    uint8_t row[3 * 64];
    for (int32_t y = 0; y < 3; ++y) {
        ASSERT_EQ(1, ReadBgrRow(pattern, y, 0, 63, row));
        for (int32_t x = 0; x < 64; ++x)
            if (row[3 * x] == 0) ink[y][x] = '#';
    }
    FreeBlock(pattern);

    WriteSettings(settings, kFill[2], kFill[1], kFill[0], "found.bmp");
    kit::MemoryImage host;
    kit::FillImage(host, 253, 8);
    Bytes original = host.pixels;
    EXPECT_EQ(1, RunFilter(host, settings));
    EXPECT_TRUE(kit::InkRuleResult(original, 253, 8, kit::InkMapOfText(ink), kFill) == host.pixels);
}

// The pattern name comes from a settings file anyone may have written: only a
// plain file name is looked for in the pattern folder. A name with a folder
// part is a missing pattern, though the file it leads to is a good pattern;
// natively a backslash or a colon is an ordinary character of a name.
TEST_F(HostilePatternRun, OnlyPlainNamesAreLookedFor)
{
    const Bytes ink = hostile::BitmapFile(1, 1, 24, 0, 0, [](int32_t, int32_t) { return 0u; });
    ASSERT_EQ(0, mkdir((module + "zq_mesh/sub").c_str(), 0755));
    for (const char* file : {"outside.bmp", "zq_mesh/sub/inner.bmp", "zq_mesh/back\\slash.bmp",
                             "zq_mesh/col:on.bmp", "zq_mesh/..bmp"})
        WriteFileBytes(module + file, ink);
    const struct {
        const char* name;
        bool loads;
    } names[] = {
        {"../outside.bmp", false},     // 1: up and out of the folder
        {"sub/inner.bmp", false},      // 2: down into a folder of its own
        {"./back\\slash.bmp", false},  // 3: "./" is a folder part too
        {"back\\slash.bmp", true},     // 4: a backslash is part of the name
        {"col:on.bmp", true},          // 5: so is a colon
        {"..bmp", true},               // 6: dots inside a name are no folder
    };
    for (const auto& row : names) {
        SCOPED_TRACE(row.name);
        ExpectRun(settings, row.name, row.loads ? std::vector<std::string>{"#"} : std::vector<std::string>{});
    }
}

// A run depends on its own settings folder alone: a short settings file
// (four bytes, the red component) gives the default pattern with that red and
// the rest of the defaults, before and after a run with another folder.
TEST_F(HostilePatternRun, ShortSettingsFileRunsAlikeAfterAnotherRun)
{
    const auto black = [](int32_t, int32_t) { return 0u; };
    WriteFileBytes(module + "zq_mesh/mesh1.bmp", hostile::BitmapFile(1, 1, 24, 0, 0, black));
    WriteFileBytes(module + "zq_mesh/other.bmp",
                   hostile::BitmapFile(2, 1, 24, 0, 0, [](int32_t x, int32_t) { return x ? 0xFFFFFFu : 0u; }));
    const std::string other = MakeScratchDir("other_settings");
    WriteSettings(other, 10, 20, 30, "other.bmp");
    WriteFileBytes(settings + "zq_mesh.dat", {200, 0, 0, 0});

    const auto run = [](const std::string& dir, kit::MemoryImage& host) {
        kit::FillImage(host, 4, 3);
        return RunFilter(host, dir);
    };
    kit::MemoryImage first, between, after;
    const Bytes painted = [] {
        kit::MemoryImage image;
        kit::FillImage(image, 4, 3);
        const uint8_t fill[3] = {0, 0, 200};
        return kit::InkRuleResult(image.pixels, 4, 3, kit::InkMapOfText({"#"}), fill);
    }();
    EXPECT_EQ(1, run(settings, first));
    EXPECT_TRUE(painted == first.pixels) << "the default pattern, red 200, the rest black";
    EXPECT_EQ(1, run(other, between));
    EXPECT_EQ(1, run(settings, after));
    EXPECT_TRUE(first.pixels == after.pixels) << "the other run left nothing in the record";
}

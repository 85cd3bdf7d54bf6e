// Settings file bytes: LoadSettings, a filter run with what it read, and a
// SaveSettings round trip. The record takes exactly the file's first 272
// bytes over the defaults, whatever it held before; a run either tiles one of
// the patterns of the folder in the record's colour or sends nothing; what is
// saved loads back byte for byte.
#include "fuzz/fuzz_support.h"
#include "plugin/settings.h"
#include "platform/posix/posix_testing.h"
#include "tests/kit/bmp_builder.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>

namespace {

// Patterns the fuzzer can name: all ink and no ink, 3 × 2 pixels.
std::vector<uint8_t> SolidPattern(uint8_t blue)
{
    kit::BmpPicture picture;
    picture.width = 3;
    picture.height = 2;
    picture.pixels.assign(6, 0x887700u | blue);
    return kit::BmpBytes(picture);
}

void WritePatterns()
{
    static bool written = false;
    if (written) return;
    written = true;
    std::vector<uint8_t> ink = SolidPattern(0);
    std::vector<uint8_t> paper = SolidPattern(9);
    WriteWholeFile(Folders().patterns + "mesh1.bmp", ink.data(), ink.size());
    WriteWholeFile(Folders().patterns + "paper.bmp", paper.data(), paper.size());
}

std::string Resolved(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// Which file the name leads to from the pattern folder, as the plug-in joins
// the path: 1 the ink pattern, 2 the paper one, 0 no file, -1 another file.
int NamedPattern(const char* name, size_t length)
{
    std::string joined = Folders().patterns + std::string(name, length);
    if (Folders().module.size() + 8 + length > 255) return 0;
    std::string file = Resolved(joined);
    struct stat info;
    if (file.empty() || (stat(file.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) return 0;
    if (file == Resolved(Folders().patterns + "mesh1.bmp")) return 1;
    if (file == Resolved(Folders().patterns + "paper.bmp")) return 2;
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzFolders& folders = Folders();
    WritePatterns();
    std::string path = folders.settings + kSettingsFileName;
    WriteWholeFile(path, data, size);

    // What an earlier load left in the record, which must not count.
    memset(&mesh_settings, 0xC3, sizeof mesh_settings);
    memcpy(mesh_settings.pattern_name, "paper.bmp", 10);
    LoadSettings(folders.settings.c_str());
    // The file's first 272 bytes over the defaults, whatever the record held.
    MeshSettings expected = {};
    memcpy(expected.pattern_name, kDefaultPatternName, sizeof kDefaultPatternName);
    memcpy(&expected, data, size < sizeof expected ? size : sizeof expected);
    Require(memcmp(&mesh_settings, &expected, sizeof expected) == 0, "record takes the file's first 272 bytes");

    // The run, on what was read.
    size_t name_length = strnlen(mesh_settings.pattern_name, sizeof mesh_settings.pattern_name);
    int named = NamedPattern(mesh_settings.pattern_name, name_length);
    kit::MemoryImage host;
    kit::FillImage(host, 5, 7);
    std::vector<uint8_t> original = host.pixels;
    size_t held = PosixBlockBytesHeld();
    int result = RunFuzzFilter(host);
    Require(PosixBlockBytesHeld() == held, "the run gives back every block");
    if (named >= 0) Require(result == (named != 0), "the run starts exactly when a pattern of the folder is named");
    if (named == 1) {
        const uint8_t fill[3] = {static_cast<uint8_t>(expected.blue), static_cast<uint8_t>(expected.green),
                                 static_cast<uint8_t>(expected.red)};
        for (size_t at = 0; at < host.pixels.size(); at += 3)
            Require(memcmp(&host.pixels[at], fill, 3) == 0, "ink takes the low bytes of the colour");
    } else if (named >= 0) {
        Require(host.pixels == original, "no ink, or no run: the image is left");
    }
    Require(memcmp(&mesh_settings, &expected, sizeof expected) == 0, "the run leaves the record");

    // Saved and loaded back byte for byte.
    Require(SaveSettings(folders.settings.c_str()) == 1, "save");
    std::vector<uint8_t> saved = ReadWholeFile(path);
    Require(saved.size() == sizeof expected && memcmp(saved.data(), &expected, sizeof expected) == 0,
            "the file is the record's 272 bytes");
    memset(&mesh_settings, 0, sizeof mesh_settings);
    LoadSettings(folders.settings.c_str());
    Require(memcmp(&mesh_settings, &expected, sizeof expected) == 0, "what was saved loads back");
    return 0;
}

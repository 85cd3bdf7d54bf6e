// Custom-colours file bytes: load and save round trip. The slots take the
// file's first 120 bytes over what they held, a cut slot its leading bytes;
// the saved file is the 30 slots in 120 bytes and loads back the same.
#include "colorsel/custom_colors.h"
#include "fuzz/fuzz_support.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzFolders& folders = Folders();
    std::string path = folders.settings + kCustomColorsFileName;
    WriteWholeFile(path, data, size);

    uint8_t expected[kCustomColorsFileSize];
    for (int32_t slot = 0; slot < kCustomColorSlots; ++slot) {
        custom_colors[slot] = 0xA1B2C3D4u ^ static_cast<uint32_t>(slot * 0x01010101);
        for (int i = 0; i < 4; ++i) expected[4 * slot + i] = static_cast<uint8_t>(custom_colors[slot] >> (8 * i));
    }
    memcpy(expected, data, size < sizeof expected ? size : sizeof expected);

    Require(LoadCustomColors(folders.settings.c_str()) == 1, "the file opens");
    for (int32_t slot = 0; slot < kCustomColorSlots; ++slot) {
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i) word |= static_cast<uint32_t>(expected[4 * slot + i]) << (8 * i);
        Require(custom_colors[slot] == word, "slot takes the file's bytes, little-endian");
    }

    Require(SaveCustomColors(folders.settings.c_str()) == 1, "save");
    std::vector<uint8_t> saved = ReadWholeFile(path);
    Require(saved.size() == kCustomColorsFileSize && memcmp(saved.data(), expected, sizeof expected) == 0,
            "the file is the 30 slots");
    uint32_t loaded[kCustomColorSlots];
    memcpy(loaded, custom_colors, sizeof loaded);
    memset(custom_colors, 0, sizeof custom_colors);
    Require(LoadCustomColors(folders.settings.c_str()) == 1, "the saved file opens");
    Require(memcmp(loaded, custom_colors, sizeof loaded) == 0, "what was saved loads back");
    return 0;
}

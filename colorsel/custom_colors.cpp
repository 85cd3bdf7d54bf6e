/*
 * Holds a table of colour words and carries it to and from a file in a given folder, four bytes a
 * slot, lowest byte first. Loading and saving share the path builder and that byte order, so a
 * saved table reads back the same.
 */
#include "colorsel/custom_colors.h"

#include "platform/platform.h"

uint32_t custom_colors[kCustomColorSlots] = {};

int CustomColorsPath(char (&path)[kPathSize], const char* folder)
{
    return BuildPathInFolder(path, folder, kCustomColorsFileName);
}

static void PutWord(uint8_t* bytes, uint32_t word)
{
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(word >> (8 * i));
}

static uint32_t GetWord(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

int LoadCustomColors(const char* folder)
{
    char path[kPathSize];
    if (!CustomColorsPath(path, folder)) return 0;
    FileHandle file = OpenRecordFile(path, 0);
    if (file == kNoFile) return 0;
    for (int32_t slot = 0; slot < kCustomColorSlots; ++slot) {
        // The slot's own bytes stay where the read comes up short.
        uint8_t bytes[4];
        PutWord(bytes, custom_colors[slot]);
        // A file of 6 bytes sets slot 0 and the low half of slot 1; the later slots keep their
        // colours and the result is still 1.
        ReadRecordFile(file, bytes, 4);
        custom_colors[slot] = GetWord(bytes);
    }
    CloseRecordFile(file);
    return 1;
}

int SaveCustomColors(const char* folder)
{
    char path[kPathSize];
    if (!CustomColorsPath(path, folder)) return 0;
    uint8_t bytes[kCustomColorsFileSize];
    for (int32_t slot = 0; slot < kCustomColorSlots; ++slot) PutWord(bytes + 4 * slot, custom_colors[slot]);
    return ReplaceRecordFile(path, bytes, kCustomColorsFileSize);
}

// Red lies in the lowest byte: 200, 40, 0 gives 0x28C8. Each part keeps its low 8 bits, so 256
// becomes 0.
uint32_t ColorWordOf(int32_t red, int32_t green, int32_t blue)
{
    return (static_cast<uint32_t>(red) & 255) | (static_cast<uint32_t>(green) & 255) << 8 |
           (static_cast<uint32_t>(blue) & 255) << 16;
}

// These undo ColorWordOf and ignore the word's top byte.
int32_t RedOfWord(uint32_t word) { return static_cast<int32_t>(word & 255); }
int32_t GreenOfWord(uint32_t word) { return static_cast<int32_t>((word >> 8) & 255); }
int32_t BlueOfWord(uint32_t word) { return static_cast<int32_t>((word >> 16) & 255); }

// The twenty custom colours of the picker and their file "coldlg.dat" in the
// folder the caller names (the remembered settings folder): 30 colour words
// of 4 bytes, little-endian, red in the low byte, then green, then blue. Slots
// 0..19 belong to the swatches; 20..29 are carried from the file read to the
// file written.
#pragma once

#include "platform/paths.h"

#include <cstdint>

constexpr int32_t kCustomColorSlots = 30;
constexpr int32_t kShownCustomColors = 20;
constexpr uint32_t kCustomColorsFileSize = 4 * kCustomColorSlots;
constexpr char kCustomColorsFileName[] = "coldlg.dat";

extern uint32_t custom_colors[kCustomColorSlots];

// "coldlg.dat" in folder (which ends in the separator); 0 (and an empty path)
// when folder is empty (none remembered, or one too long to keep) or the
// joined path does not fit, and then no file is read or written.
int CustomColorsPath(char (&path)[kPathSize], const char* folder);

// Reads the file in folder slot by slot. A short file replaces only the bytes
// it holds, a cut slot its leading bytes; of a longer file the first 120 bytes
// are read. 1 when the file was opened, 0 when the slots were left as they were.
int LoadCustomColors(const char* folder);

// Writes all 30 slots to the file in folder. The old file is replaced only by
// a complete new one, so a failed save leaves it as it was. 1 on success, 0 on
// failure.
int SaveCustomColors(const char* folder);

// A colour word of the low 8 bits of each component, top byte 0.
uint32_t ColorWordOf(int32_t red, int32_t green, int32_t blue);
int32_t RedOfWord(uint32_t word);
int32_t GreenOfWord(uint32_t word);
int32_t BlueOfWord(uint32_t word);

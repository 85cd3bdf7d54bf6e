// The settings record and its file "zq_mesh.dat": the record's memory image.
#pragma once

#include <cstddef>
#include <cstdint>

struct MeshSettings {
    int32_t red;
    int32_t green;
    int32_t blue;
    uint32_t reserved;       // carried from the file read to the file written
    char pattern_name[256];  // NUL-terminated; the bytes after the NUL are carried along
};
static_assert(sizeof(MeshSettings) == 272, "settings file is 272 bytes");
static_assert(offsetof(MeshSettings, reserved) == 12, "reserved at 12");
static_assert(offsetof(MeshSettings, pattern_name) == 16, "pattern name at 16");

constexpr char kSettingsFileName[] = "zq_mesh.dat";
constexpr char kDefaultPatternName[] = "mesh1.bmp";

extern MeshSettings mesh_settings;

// Sets mesh_settings to the defaults, then reads the file in settings_dir over
// them: a short file replaces only its bytes, no file (or an empty
// settings_dir, or a path that does not fit) leaves the defaults. Always 1.
int LoadSettings(const char* settings_dir);
// Writes mesh_settings to the file; 1 when the whole record was written, 0
// when not (or settings_dir is empty, or the path does not fit), the old file
// then being left as it was.
int SaveSettings(const char* settings_dir);

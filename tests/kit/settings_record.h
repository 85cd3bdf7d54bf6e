// Settings files for tests, seeds and the bench, written from the plug-in's
// own record. Header-only, standard C++ only.
#pragma once

#include "plugin/settings.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kit {

// Colour and pattern name (cut to 255 characters), everything else zero.
inline MeshSettings SettingsRecord(int32_t red, int32_t green, int32_t blue, const std::string& pattern_name)
{
    MeshSettings record = {};
    record.red = red;
    record.green = green;
    record.blue = blue;
    pattern_name.copy(record.pattern_name, sizeof record.pattern_name - 1);
    return record;
}

// The record as the file holds it: its memory image.
inline std::vector<uint8_t> BytesOf(const MeshSettings& record)
{
    std::vector<uint8_t> bytes(sizeof record);
    memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

// A file's bytes read back as the record; all zero where the file is short.
inline MeshSettings RecordOf(const std::vector<uint8_t>& bytes)
{
    MeshSettings record = {};
    if (!bytes.empty()) memcpy(&record, bytes.data(), bytes.size() < sizeof record ? bytes.size() : sizeof record);
    return record;
}

}  // namespace kit

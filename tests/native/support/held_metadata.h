// A metadata record a test fills and reads back, cleared when it ends.
#pragma once

#include "host/codecs/metadata.h"

#include <cstdint>
#include <string>
#include <vector>

struct Metadata {
    ImageMetadata record = {};
    ~Metadata() { ClearImageMetadata(&record); }
    // The record's notes, one a line.
    std::string Notes() const
    {
        std::string notes;
        for (int i = 0; i < record.note_count; ++i) notes += std::string(record.notes[i]) + "\n";
        return notes;
    }
    std::vector<uint8_t> Exif() const
    {
        return std::vector<uint8_t>(record.exif.bytes, record.exif.bytes + record.exif.size);
    }
};

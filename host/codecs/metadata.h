// What an image file says beside its pixels, as the codec layer carries it
// from the input to the output: the colour profile, EXIF, XMP, text, PNG's
// colour chunks, and notes of what was left out. Readers fill it, writers
// put what their format holds into the output. Every block is the record's
// own (malloc'd), within limits that keep a hostile file from making it
// large; what does not fit, or is damaged, is left out with a note.
#pragma once

#include "host/base/reason.h"

#include <cstddef>
#include <cstdint>

// The most metadata bytes one image keeps, all blocks and texts together.
constexpr size_t kMetadataLimitBytes = size_t{32} << 20;
constexpr int kMaxImageTexts = 64;
constexpr int kMaxMetadataNotes = 16;

// A block the record keeps is followed by a NUL (not counted in size), so
// that a text can be handed on as a C string.
struct MetadataBlock {
    uint8_t* bytes;  // null when absent
    size_t size;
};

// A text: PNG's tEXt, zTXt and iTXt, JPEG's COM (keyword "Comment"), TIFF's
// ImageDescription (keyword "Description").
struct ImageText {
    char keyword[80];   // 1 to 79 characters, Latin-1 as PNG's keywords are
    char language[32];  // iTXt's language tag; empty when none
    MetadataBlock text; // UTF-8
};

struct ImageMetadata {
    MetadataBlock icc;   // the ICC profile
    char icc_name[80];   // PNG's name of it (Latin-1); empty when none
    MetadataBlock exif;  // TIFF-structured, standalone: "II*\0" or "MM\0*", offsets from its start
    MetadataBlock xmp;   // the XMP packet
    ImageText texts[kMaxImageTexts];
    int text_count;
    int has_srgb;        // PNG's sRGB, its rendering intent
    uint8_t srgb_intent;
    int has_gamma;       // PNG's gAMA, × 100000
    uint32_t gamma;
    int has_chromaticities;  // PNG's cHRM: white x, y, red x, y, green x, y, blue x, y, × 100000
    uint32_t chromaticities[8];
    char notes[kMaxMetadataNotes][kReasonSize];  // one line each: what was left out, and why
    int note_count;
    size_t bytes_held;   // of the blocks and texts, against kMetadataLimitBytes
};

// Gives back every block; the record is all zero afterwards.
void ClearImageMetadata(ImageMetadata* metadata);
// Copies bytes into *block (replacing what it held), counting them against
// the limit. 0 with a note naming `what` ("the ICC profile") when they do not
// fit the limit or there is no memory.
int KeepMetadataBlock(ImageMetadata* metadata, MetadataBlock* block, const uint8_t* bytes, size_t size,
                      const char* what);
// Gives back one block of the record (the limit counts it no more).
void DropMetadataBlock(ImageMetadata* metadata, MetadataBlock* block);
// Adds a text (keyword, language, UTF-8 text). 0 with a note when there are
// kMaxImageTexts already, the keyword is not 1 to 79 characters, or the
// limit is reached. A language tag longer than 31 characters is left out
// (with a note), the text kept.
int KeepImageText(ImageMetadata* metadata, const char* keyword, const char* language, const uint8_t* text,
                  size_t size);
// A note of what was left out (once the notes are full, the rest are
// dropped, the last note saying so; a note the record holds already is not
// added again).
void NoteLeftOut(ImageMetadata* metadata, const char* format, ...) ZQ_PRINTF_FORMAT(2, 3);

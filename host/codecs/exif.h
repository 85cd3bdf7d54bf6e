// EXIF: the TIFF structure (a header, then directories of tagged entries)
// that JPEG's APP1 segment (after "Exif\0\0") and PNG's eXIf chunk hold, and
// that a TIFF file is itself. Read defensively: offsets and counts are
// checked against the bytes there are, a directory seen before is not read
// again (loops), and what is damaged is left out with a note, the rest kept.
#pragma once

#include "host/codecs/metadata.h"

#include <cstddef>
#include <cstdint>

// The tags of the directories EXIF uses.
constexpr uint16_t kTagImageDescription = 270;
constexpr uint16_t kTagMake = 271;
constexpr uint16_t kTagModel = 272;
constexpr uint16_t kTagOrientation = 274;
constexpr uint16_t kTagSoftware = 305;
constexpr uint16_t kTagDateTime = 306;
constexpr uint16_t kTagArtist = 315;
constexpr uint16_t kTagCopyright = 33432;
constexpr uint16_t kTagExifIfd = 34665;
constexpr uint16_t kTagGpsIfd = 34853;
constexpr uint16_t kTagInteroperabilityIfd = 40965;

// Bytes of a TIFF structure, read through the caller: a block in memory, or
// a TIFF file's bytes. read copies size bytes at offset into to; 0 when they
// lie outside (size is the structure's length).
struct TiffBytes {
    int (*read)(void* context, uint64_t offset, uint8_t* to, size_t size);
    void* context;
    uint64_t size;
};

// A TiffBytes over a block in memory. It reads the record `block` itself,
// which must outlive it: a temporary record is refused at compile time.
TiffBytes TiffBytesOfBlock(const MetadataBlock& block);
TiffBytes TiffBytesOfBlock(const MetadataBlock&& block) = delete;

// Collects the EXIF of a TIFF structure into metadata->exif as a standalone
// block in the structure's byte order: from the first directory only its
// descriptive tags (those above, not the image's own structure: sizes,
// strips and the like), then the Exif, GPS and Interoperability directories
// it points to, with their values. A damaged directory or entry is left out
// with a note naming it. 1 when a block was made (it may be smaller than the
// source); 0 when nothing could be kept.
int CollectExif(const TiffBytes& source, ImageMetadata* metadata);

// The orientation of an EXIF block, 1 … 8; 0 when it has none (or the block
// is not a TIFF structure).
int ExifOrientation(const MetadataBlock& exif);
// Sets the orientation tag in place; 0 when the block has none.
int SetExifOrientation(MetadataBlock* exif, int orientation);

// The EXIF laid out for a TIFF file being written: the first directory's
// descriptive tags as texts (to be set on the file's own directory) and the
// orientation, and the Exif and GPS directories as one block in the file's
// byte order whose offsets count from the file's start, to be written at
// file offset `base`; the offsets of the two directories in the file (0 when
// absent). Each directory starts on an even offset (a pad byte comes first
// when base is odd); the offsets must fit the 32 bits of a classic TIFF.
// libtiff takes the orientation only before the first strip is written, when
// ExifOrientation gives it; the texts it takes up to the directory's writing.
// 1 when laid out (block null when there are no directories, all empty for
// an absent EXIF); 0 with a note in notes (which may be null) when the EXIF
// is not a TIFF structure or memory runs out, out all zero then.
struct ExifTiffText {
    uint16_t tag;
    const char* text;  // within the EXIF block's layout, NUL-terminated
};

struct ExifForTiff {
    ExifTiffText texts[8];
    int text_count;
    int orientation;         // 0 when none
    uint8_t* block;          // null when there are no directories to write
    size_t size;
    uint64_t exif_offset;
    uint64_t gps_offset;
    uint8_t* text_storage;   // owns the texts
};

int LayOutExifForTiff(const MetadataBlock& exif, uint64_t base, int big_endian, ExifForTiff* out,
                      ImageMetadata* notes);
void FreeExifForTiff(ExifForTiff* out);

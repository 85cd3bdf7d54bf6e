// The metadata pieces that formats wrap in chunks or segments of their own:
// PNG's text chunks (tEXt, zTXt, iTXt) and its compressed profile (iCCP),
// JPEG's profile split into APP2 segments, XMP's marks. Platform-free, over
// zlib; every length is checked, inflating is bounded by the metadata limit.
#pragma once

#include "host/codecs/metadata.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// PNG's keyword of the XMP packet (an iTXt chunk).
constexpr char kXmpPngKeyword[] = "XML:com.adobe.xmp";
// JPEG's APP1 of XMP and APP2 of the profile begin with these (NUL included).
constexpr char kXmpJpegHeader[] = "http://ns.adobe.com/xap/1.0/";  // and its NUL: 29 bytes
constexpr char kIccJpegHeader[] = "ICC_PROFILE";                   // and its NUL, then sequence and count
constexpr char kExifJpegHeader[6] = "Exif";                        // and two NULs

// A PNG text chunk's data (type "tEXt", "zTXt" or "iTXt") into metadata: the
// XMP packet when its keyword is kXmpPngKeyword, else a text (Latin-1 made
// UTF-8). Damaged chunks are left out with a note: a text with a NUL, an
// iTXt whose text is not UTF-8, a cut XMP packet, a second XMP packet. An
// iTXt's translated keyword is not kept.
void ReadPngTextChunk(const char* type, const uint8_t* data, size_t size, ImageMetadata* metadata);
// A text of a format that does not say its encoding (JPEG's COM, TIFF's
// ImageDescription) into metadata under keyword: as it is when it is UTF-8,
// else read as Latin-1; one with a NUL is left out with a note naming what.
void ReadUntaggedText(const char* keyword, const uint8_t* text, size_t size, const char* what,
                      ImageMetadata* metadata);
// A PNG iCCP chunk's data into metadata's profile and its name (a profile
// that is not sound, or a second one, is left out with a note).
void ReadPngIccpChunk(const uint8_t* data, size_t size, ImageMetadata* metadata);
// The data of an iTXt chunk for a text (compressed when that is smaller), of
// the XMP packet's iTXt, and of an iCCP chunk. 0 when memory runs out.
int MakePngTextChunk(const ImageText& text, std::vector<uint8_t>* data);
int MakePngXmpChunk(const MetadataBlock& xmp, std::vector<uint8_t>* data);
int MakePngIccpChunk(const MetadataBlock& icc, const char* name, std::vector<uint8_t>* data);

// JPEG's profile: APP2 segments collected in any order, then joined. Starts
// all zero (IccSegments segments = {}).
struct IccSegments {
    const uint8_t* data[256];  // by sequence number 1 … 255; the caller keeps the bytes
    size_t size[256];
    int count;                 // as the segments say; 0 before the first
    int damaged;               // non-zero: counts disagree, a number came twice, … (which, for the note)
};
// An APP2 segment's data (after the marker's length); others are passed by.
void AddIccSegment(IccSegments* segments, const uint8_t* data, size_t size);
// Joins the segments into metadata's profile; a missing or damaged one
// leaves the profile out with a note.
void JoinIccSegments(const IccSegments& segments, ImageMetadata* metadata);
// The number of APP2 segments a profile is split into to fit segments of
// at most 65533 bytes (65519 of them the profile's); 0 for none, or for a
// profile too large for 255 segments. Then the data of segment `index`
// (0 …), from "ICC_PROFILE" on.
int IccSegmentCount(const MetadataBlock& icc);
void MakeIccSegment(const MetadataBlock& icc, int index, std::vector<uint8_t>* data);

// 1 when the profile's header says the length it has and bears its
// signature ("acsp" at 36); else 0 with why.
int IccProfileIsSound(const uint8_t* bytes, size_t size, char (&why)[kReasonSize]);
// 1 when an XMP packet is whole: its wrapper's end or the closing element
// of its metadata is there.
int XmpPacketIsWhole(const uint8_t* bytes, size_t size);

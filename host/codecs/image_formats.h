// The image formats zqhost knows, in one table: each format's name, its file
// name extensions (which are also what --format takes), the signatures its
// files begin with, its reader and writer, and whether its reader can take a
// stream. Nothing outside the table asks which format a file is: a new
// format is one row here and one file of its own.
#pragma once

#include "host/codecs/codec.h"

#include <cstddef>
#include <cstdint>

enum ImageFormat {
    kFormatNone,
    kFormatPng,
    kFormatBmp,
    kFormatJpeg,
    kFormatTiff,
    kFormatGif,
    kFormatWebp,
};

// Bytes at an offset of the file; a mask byte of 0 leaves that byte out.
struct FormatSignature {
    size_t offset;
    size_t length;  // 0 ends the list
    const char* bytes;
    const char* mask;  // null: every byte counts
};

// What a format's files can hold beyond 8-bit colour.
enum CarriesBits : unsigned {
    kCarriesAlpha = 1u << 0,
    kCarriesGrey = 1u << 1,
    kCarriesDeepSamples = 1u << 2,  // 16 bits a sample
    kCarriesPages = 1u << 3,        // several images in one file
    kCarriesIcc = 1u << 4,          // an ICC colour profile
    kCarriesExif = 1u << 5,
    kCarriesXmp = 1u << 6,
    kCarriesComments = 1u << 7,     // a comment or description
    kCarriesTexts = 1u << 8,        // texts of any keyword (PNG's)
    kCarriesColourChunks = 1u << 9, // PNG's sRGB, gAMA and cHRM
};

constexpr int kMaxFormatExtensions = 3;
constexpr int kMaxFormatSignatures = 4;

struct ImageCodec {
    ImageFormat format;
    const char* name;  // "PNG", for messages
    // ".png": the first is what an output in this format gets; null ends.
    const char* extensions[kMaxFormatExtensions + 1];
    FormatSignature signatures[kMaxFormatSignatures + 1];
    const ImageReaderOps* reader;  // null: recognised, not read
    const ImageWriterOps* writer;  // null: not written
    int reads_streams;             // 1 when its reader needs no seeking
    int random_rows;               // 1 when its reader gives rows in any order
    unsigned carries;              // CarriesBits of what its writer writes
};

// The row of a format; null for kFormatNone.
const ImageCodec* CodecOfFormat(ImageFormat format);
// The format whose signature the file's first bytes carry; null for none.
const ImageCodec* CodecOfSignature(const uint8_t* head, size_t bytes);

// The format a file name's extension stands for (letter case not counting)
// among those written; kFormatNone for any other.
ImageFormat FormatOfFileName(const char* name);
// The format --format names (an extension without its dot, letter case not
// counting) among those written; kFormatNone for any other.
ImageFormat FormatOfOptionValue(const char* value);
// The extension an output in that format gets: ".png", ".bmp", ".jpg", ".tif".
const char* ExtensionOfFormat(ImageFormat format);
// "PNG", "BMP", "JPEG", "TIFF", for messages; "?" for kFormatNone.
const char* ImageFormatName(ImageFormat format);

// Lists for messages, in the table's order: "PNG, BMP, JPEG or TIFF" (the
// formats read), ".png, .bmp, .jpg, .jpeg, .tif or .tiff" (every extension
// written), "png, bmp, jpg or tif" (what --format takes, in short).
enum FormatList { kListReadFormats, kListWrittenExtensions, kListFormatOptions };
constexpr size_t kFormatListSize = 128;
void ListFormats(FormatList which, char (&list)[kFormatListSize]);

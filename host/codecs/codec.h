// What every format's reader and writer has in common: the image's header,
// the operations a format file provides for the table of formats
// (image_formats.h), where a writer's bytes go. Rows hold samples in one of
// the pixel formats below, row 0 the top, whatever the file holds.
//
// A format file makes no platform calls: it reads through ImageInput (a
// mapped file or a stream, image_input.h) and writes through an ImageSink,
// which the host points at its output file.
#pragma once

#include "host/base/reason.h"
#include "host/codecs/image_input.h"
#include "host/codecs/metadata.h"
#include "imageio/bmp_write.h"
#include "imageio/png_write.h"
#include "imageio/work_pool.h"

#include <cstdint>

// The largest width whose BGR row (3 bytes a pixel) fits 32 bits, as the
// plug-in's image record holds it, and the largest height.
constexpr uint32_t kLargestImageWidth = INT32_MAX / 3;
constexpr uint32_t kLargestImageHeight = INT32_MAX;

// A row's pixels: grey, grey and alpha, colour, colour and alpha, each
// sample 8 bits (a byte) or 16 bits (a uint16_t in the machine's order).
// Colour comes blue first, as the filter's rows have it: B, G, R and then A.
struct PixelFormat {
    int channels;  // 1 grey, 2 grey + alpha, 3 BGR, 4 BGRA
    int bits;      // 8 or 16
};

constexpr PixelFormat kBgr8 = {3, 8};

inline int HasAlpha(PixelFormat format) { return format.channels == 2 || format.channels == 4; }
inline int IsGrey(PixelFormat format) { return format.channels <= 2; }
// Bytes of one pixel and of a row of width pixels.
inline size_t PixelBytes(PixelFormat format) { return static_cast<size_t>(format.channels * format.bits / 8); }
inline size_t RowBytes(PixelFormat format, int32_t width) { return PixelBytes(format) * static_cast<size_t>(width); }

// Compressions of TIFF files that a writer chooses among.
enum TiffCompression {
    kTiffAsInput = 0,  // what the input used when it is one of these, else none
    kTiffUncompressed,
    kTiffLzw,
    kTiffDeflate,
    kTiffPackBits,
};

// JPEG's chroma subsampling: every chroma sample kept (4:4:4), halved across
// (4:2:2), halved both ways (4:2:0).
enum JpegSubsampling {
    kSubsampling444 = 0,
    kSubsampling422,
    kSubsampling420,
};

struct ImageHeader {
    int32_t width;   // 1 … kLargestImageWidth
    int32_t height;  // 1 … kLargestImageHeight
    double dpi_x;    // the file's resolution; 0 when it gives none
    double dpi_y;
    PixelFormat pixels;  // what the reader's rows hold, or the writer's take
    // What the reader tells of how the file was written, for writers of the
    // same format: a JPEG's quality as its tables show it (0 when not a
    // JPEG), a TIFF's compression (kTiffAsInput when not one of those).
    int jpeg_quality;
    TiffCompression tiff_compression;
    int32_t pages;  // pages (images) in the file, 1 … ; the header is the first one's
    int orientation;  // 1 … 8 as the file gives it (EXIF, TIFF's own tag); 0 when it gives none
};

// What the caller asks of a reading, and what the reader tells back beside
// the rows. The reader keeps the pointer for its life.
struct ImageReading {
    uint64_t max_memory;      // the most a reader may hold of a whole picture; 0 for no limit
    int strict;               // damaged data refuses the file instead of being passed over
    int upright;              // the picture is turned as its orientation says before its rows are given
    ImageMetadata* metadata;  // where the file's metadata goes; null when it is not kept
    int damaged;              // the reader passed over damaged data (the picture may show it)
    char damage[kReasonSize]; // the first such, as a phrase
};

// A format's reader and writer: opaque here, each format file keeps its own
// state behind them.
struct ImageReader;
struct ImageWriter;

struct ImageReaderOps {
    // Reads the header from the input; input and reading stay the caller's.
    // 0 with the reason when the file is damaged, holds a form the reader
    // does not convert, or claims more than its bytes can hold or the
    // reading's memory allows; nothing is held then.
    int (*open)(ImageInput* input, ImageReading* reading, ImageReader** reader, ImageHeader* header,
                char (&why)[kReasonSize]);
    // Row `row` into row (RowBytes of the header's pixels). A reader that cannot go back is
    // asked for rows in order only (image_reader.h sees to it). After the
    // last row the rest of the file is read up to its end marker, so that a
    // file cut short there fails too.
    int (*read_row)(ImageReader* reader, int32_t row, uint8_t* samples, char (&why)[kReasonSize]);
    void (*close)(ImageReader* reader);
    // Formats with pages: makes page (0 the first) the one read, its header
    // into header; null for formats of one page.
    int (*select_page)(ImageReader* reader, int32_t page, ImageHeader* header, char (&why)[kReasonSize]);
};

// Where a writer's bytes go. Both procedures write into the same file, the
// positioned one anywhere, the appending one after the last appended byte;
// read_at reads back what was written.
struct ImageSink {
    WriteAtProc write_at;
    WriteProc append;
    int (*read_at)(void* context, uint64_t offset, uint8_t* bytes, size_t size);
    void* context;
};

// What the user chooses of the output beyond its format.
struct ImageWriteSettings {
    int threads;                  // PNG and JPEG compression threads; 0 for one per core
    WorkPool* pool;               // the run's workers for them; null: the writer starts its own
    int jpeg_quality;             // 1 … 100; 0: the input's when it is a JPEG, else kDefaultJpegQuality
    JpegSubsampling subsampling;
    TiffCompression compression;  // kTiffAsInput: the input's
};

constexpr int kDefaultJpegQuality = 92;

struct ImageWriterOps {
    // Starts an image of header's size, pixels (one the table says the
    // format carries) and resolution (written where the format holds one; 0
    // for none). 0 with the reason when the size is not one the format holds
    // or memory runs out; end is called whatever this gives.
    // The metadata is written where the format holds it (what the table says
    // it carries, and what fits its own limits: what does not is noted in
    // it); it stays the caller's and lasts until end, and texts added to it
    // after begin are written at finish where the format allows (PNG's after
    // its image data).
    int (*begin)(const ImageSink& sink, const ImageHeader& header, const ImageWriteSettings& settings,
                 ImageMetadata* metadata, ImageWriter** writer, char (&why)[kReasonSize]);
    // The next row in the header's pixels, rows top to bottom. 0 with the
    // reason when it fails.
    int (*write_row)(ImageWriter* writer, const uint8_t* samples, char (&why)[kReasonSize]);
    // Completes the image once every row has come; what the sink gathered is
    // flushed by the caller. 0 with the reason when not.
    int (*finish)(ImageWriter* writer, char (&why)[kReasonSize]);
    // Lets go of the writer, finished or not; nothing for null.
    void (*end)(ImageWriter* writer);
    // Formats with pages: completes the page whose rows have all come and
    // starts the next, of header's size and pixels; null for formats of one
    // page.
    int (*next_page)(ImageWriter* writer, const ImageHeader& header, char (&why)[kReasonSize]);
};

// What the format files share.
// Records damaged data the reader passed over (the first only). 0 when the
// reading is strict: the reader then fails with why.
int PassOverDamage(ImageReading* reading, char (&why)[kReasonSize], const char* format, ...) ZQ_PRINTF_FORMAT(3, 4);
// The refusal of a header that claims more than the file's bytes can hold:
// "claims 20000 x 2147483647 pixels but holds 74 bytes". Gives 0.
int RefuseClaim(uint64_t width, uint64_t height, uint64_t file_bytes, char (&why)[kReasonSize]);
// 1 when an ICC profile describes pixels of that kind: a grey profile grey
// ones, an RGB profile colour ones (its colour space at byte 16).
int IccFitsPixels(const MetadataBlock& icc, PixelFormat pixels);
// 1 when a whole picture of `bytes` may be held; else 0 with why.
int MayHoldWhole(const ImageReading& reading, uint64_t bytes, const char* what, char (&why)[kReasonSize]);
// 1 when width × height is a size the host takes; otherwise 0 with a reason.
int CheckImageSize(uint64_t width, uint64_t height, char (&why)[kReasonSize]);
// A library's message follows a colon in ours: its first letter is made small
// unless it starts an abbreviation ("TIFF").
void LowerFirstLetter(char* text);
// Pixels per centimetre to dots per inch; a resolution that is not a usable
// positive number gives 0 ("none").
double DpiFromPerCentimetre(double per_centimetre);
double UsableDpi(double dpi);

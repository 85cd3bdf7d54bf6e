// What every format's reader and writer has in common: the image's header,
// the operations a format file provides for the table of formats
// (image_formats.h), where a writer's bytes go. Rows are 24-bit BGR, 3 bytes
// a pixel blue first, row 0 the top, whatever the file holds.
//
// A format file makes no platform calls: it reads through ImageInput (a
// mapped file or a stream, image_input.h) and writes through an ImageSink,
// which the host points at its output file.
#pragma once

#include "host/base/reason.h"
#include "host/codecs/image_input.h"
#include "imageio/bmp_write.h"
#include "imageio/png_write.h"

#include <cstdint>

// The largest width whose BGR row (3 bytes a pixel) fits 32 bits, as the
// plug-in's image record holds it, and the largest height.
constexpr uint32_t kLargestImageWidth = INT32_MAX / 3;
constexpr uint32_t kLargestImageHeight = INT32_MAX;

struct ImageHeader {
    int32_t width;   // 1 … kLargestImageWidth
    int32_t height;  // 1 … kLargestImageHeight
    double dpi_x;    // the file's resolution; 0 when it gives none
    double dpi_y;
};

// A format's reader and writer: opaque here, each format file keeps its own
// state behind them.
struct ImageReader;
struct ImageWriter;

struct ImageReaderOps {
    // Reads the header from the input, which stays the caller's. 0 with the
    // reason when the file is damaged or holds a form the reader does not
    // convert; nothing is held then.
    int (*open)(ImageInput* input, ImageReader** reader, ImageHeader* header, char (&why)[kReasonSize]);
    // Row `row` into bgr (3 × width bytes). A reader that cannot go back is
    // asked for rows in order only (image_reader.h sees to it). After the
    // last row the rest of the file is read up to its end marker, so that a
    // file cut short there fails too.
    int (*read_row)(ImageReader* reader, int32_t row, uint8_t* bgr, char (&why)[kReasonSize]);
    void (*close)(ImageReader* reader);
};

// Where a writer's bytes go. Both procedures write into the same file, the
// positioned one anywhere, the appending one after the last appended byte.
struct ImageSink {
    WriteAtProc write_at;
    WriteProc append;
    void* context;
};

// What the user chooses of the output beyond its format.
struct ImageWriteSettings {
    int threads;  // PNG compression threads; 0 for one per core
};

struct ImageWriterOps {
    // Starts an image of header's size and resolution (written where the
    // format holds one; 0 for none). 0 with the reason when the size is not
    // one the format holds or memory runs out; end is called whatever this
    // gives.
    int (*begin)(const ImageSink& sink, const ImageHeader& header, const ImageWriteSettings& settings,
                 ImageWriter** writer, char (&why)[kReasonSize]);
    // The next row, rows top to bottom. 0 with the reason when it fails.
    int (*write_row)(ImageWriter* writer, const uint8_t* bgr, char (&why)[kReasonSize]);
    // Completes the image once every row has come; what the sink gathered is
    // flushed by the caller. 0 with the reason when not.
    int (*finish)(ImageWriter* writer, char (&why)[kReasonSize]);
    // Lets go of the writer, finished or not; nothing for null.
    void (*end)(ImageWriter* writer);
};

// What the format files share.
// 1 when width × height is a size the host takes; otherwise 0 with a reason.
int CheckImageSize(uint64_t width, uint64_t height, char (&why)[kReasonSize]);
// A library's message follows a colon in ours: its first letter is made small
// unless it starts an abbreviation ("TIFF").
void LowerFirstLetter(char* text);
// Pixels per centimetre to dots per inch; a resolution that is not a usable
// positive number gives 0 ("none").
double DpiFromPerCentimetre(double per_centimetre);
double UsableDpi(double dpi);
// Turns RGB pixels into BGR in place (or back).
void SwapRedAndBlue(uint8_t* row, size_t pixels);

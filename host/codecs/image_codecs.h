// Image files for the native host: PNG, JPEG and TIFF read, JPEG and TIFF
// written, one row at a time, each row 24-bit BGR (3 bytes a pixel, blue
// first), rows top to bottom. The formats are picked by a switch on
// NativeFormat; BMP files are recognised but read by the platform-free BMP
// reader, and PNG and BMP files are written by the platform-free writers.
//
// Conversion follows the Windows host: the first frame or page only, every
// pixel format to 24-bit colour, alpha dropped (not composited), 16-bit
// samples cut to their high byte.
//
// Memory: a reader holds a few rows, except where the format makes it hold
// more: an interlaced PNG is decoded whole; a progressive JPEG keeps its
// coefficients for the whole image inside the decoder; a tiled TIFF holds one
// row of tiles; a TIFF with separate colour planes holds one strip of each.
#pragma once

#include <cstddef>
#include <cstdint>

enum NativeFormat {
    kNativeFormatUnknown = 0,
    kNativeFormatBmp,
    kNativeFormatPng,
    kNativeFormatJpeg,
    kNativeFormatTiff,
};

// "BMP", "PNG", "JPEG", "TIFF"; "unknown" for anything else.
const char* NativeFormatName(NativeFormat format);

// Why an operation failed: a short English phrase without a full stop,
// meant to follow "cannot read the input image 'x': ".
constexpr size_t kNativeReasonSize = 256;
struct NativeReason {
    char text[kNativeReasonSize];
};

// The resolution reported when a file gives none.
constexpr double kDefaultDpi = 96.0;

struct PngReader;
struct JpegReader;
struct TiffReader;
struct JpegWriter;
struct TiffWriter;

struct NativeInput {
    NativeFormat format;
    int32_t width;  // at most INT32_MAX / 3, so that a row's bytes fit 32 bits
    int32_t height;
    double dpi_x;  // from the file, kDefaultDpi when it says nothing
    double dpi_y;
    int32_t rows_read;
    int failed;  // a read failed: the library's state is undefined, later reads fail at once
    PngReader* png;
    JpegReader* jpeg;
    TiffReader* tiff;
};

struct NativeOutput {
    NativeFormat format;
    int32_t width;
    int32_t height;
    int32_t rows_written;
    int failed;  // a write failed: later writes fail at once, finishing abandons the file
    JpegWriter* jpeg;
    TiffWriter* tiff;
};

// The format of the file at path, from its first bytes (the name does not
// count). 0 with a reason when the file cannot be opened or read, or is none
// of the four formats ("not an image format this system can decode").
int DetectNativeFormat(const char* path, NativeFormat* format, NativeReason* reason);

// Opens a PNG, JPEG or TIFF file and reads its header: size and resolution.
// 0 with a reason when the file cannot be read, is damaged, is a BMP file or
// holds a form that cannot be converted; the input is then closed.
int OpenNativeInput(const char* path, NativeInput* input, NativeReason* reason);
// Reads the next row into row (3 × width bytes). Once every row has been read
// the rest of the file is checked up to its end marker, so that a file cut
// short after its last row fails here too. 0 with a reason when the file is
// damaged or cut short, or when every row has been read already; after a
// failure every later call fails too.
int ReadNativeRow(NativeInput* input, uint8_t* row, NativeReason* reason);
// Releases everything the input holds; safe on a closed or zeroed input.
void CloseNativeInput(NativeInput* input);

// Creates the file at path (replacing one that is there) for a width × height
// image in format (JPEG or TIFF), with the resolution given. 0 with a reason
// when the file cannot be created or the format is not written here; nothing
// is then left open.
int BeginNativeOutput(const char* path, NativeFormat format, int32_t width, int32_t height,
                      double dpi_x, double dpi_y, NativeOutput* output, NativeReason* reason);
// Writes the next row (3 × width bytes, BGR). 0 with a reason on a write
// error, or when every row has been written already; after a write error
// every later call fails too.
int WriteNativeRow(NativeOutput* output, const uint8_t* row, NativeReason* reason);
// Completes the file after its last row and closes it. 0 with a reason when
// rows are missing or anything could not be written (disk full, folder gone);
// the file is then incomplete and the caller removes it.
int FinishNativeOutput(NativeOutput* output, NativeReason* reason);
// Closes an output that is not going to be finished, without completing the
// file (the caller removes it). Safe on a finished or zeroed output.
void AbandonNativeOutput(NativeOutput* output);

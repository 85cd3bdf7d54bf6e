// The system's image codecs, for the files zqhost does not read or write
// itself: PNG, JPEG and TIFF input (and anything else they decode), JPEG and
// TIFF output. The platform implements these (host/win32: the Windows Imaging
// Component). Rows are 24-bit BGR, 3 bytes a pixel blue first, row 0 the top.
#pragma once

#include "host/codecs/image_formats.h"
#include "host/platform/output_file.h"
#include "host/base/reason.h"
#include "host/rows/write_buffer.h"

#include <cstdint>

struct SystemCodecs {
    void* factory;  // the platform's codec factory; null when not started
};

// 0 with a message when the codecs cannot be had.
int StartSystemCodecs(SystemCodecs* codecs);
void StopSystemCodecs(SystemCodecs* codecs);

struct SystemDecoder;

struct DecodedImageInfo {
    int32_t width;   // at least 1
    int32_t height;  // at least 1
    double dpi_x;    // the file's resolution, 96 when it gives none
    double dpi_y;
};

// Opens the first frame of the image file at path. 0 with the reason when the
// file cannot be read or decoded, or its size is not supported.
int OpenSystemDecoder(const SystemCodecs& codecs, const char* path, SystemDecoder** decoder,
                      DecodedImageInfo* info, char (&why)[kReasonSize]);
// Row (0 the top) as width BGR pixels; alpha is dropped. 0 with the reason
// when the decoder fails (a file cut short, for one).
int ReadSystemRow(SystemDecoder* decoder, int32_t row, uint8_t* bgr, char (&why)[kReasonSize]);
// Nothing for null.
void CloseSystemDecoder(SystemDecoder* decoder);

struct SystemEncoder;

// Starts writing an image of the format (JPEG or TIFF; the system's PNG and
// BMP encoders serve too) into the output's temporary file, open for writing,
// through the buffer. 0 with the reason when not.
int BeginSystemEncoder(const SystemCodecs& codecs, ImageFormat format, OutputFile* output,
                       WriteBuffer* buffer, int32_t width, int32_t height, double dpi_x, double dpi_y,
                       SystemEncoder** encoder, char (&why)[kReasonSize]);
// The next row, rows top to bottom. 0 with the reason when the encoder fails.
int WriteSystemRow(SystemEncoder* encoder, const uint8_t* bgr, char (&why)[kReasonSize]);
// Writes what is left and completes the image; the buffer is flushed by the
// caller. 0 with the reason when not.
int FinishSystemEncoder(SystemEncoder* encoder, char (&why)[kReasonSize]);
// Lets go of the encoder, finished or not; nothing for null.
void EndSystemEncoder(SystemEncoder* encoder);

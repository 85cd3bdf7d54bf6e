// Where the filtered rows go: the writer chosen for the output format. BMP
// and PNG are written by the host itself as the rows come (each BMP row at
// its place in the file, PNG compressed in bands on worker threads), through
// a buffer that gathers the writes; JPEG and TIFF go through the system's
// encoder.
#pragma once

#include "host/codecs/image_formats.h"
#include "host/platform/output_file.h"
#include "host/base/reason.h"
#include "host/codecs/system_codecs.h"
#include "host/rows/write_buffer.h"
#include "imageio/bmp_write.h"
#include "imageio/png_write.h"

#include <cstdint>

struct RowSinkOptions {
    int32_t width;
    int32_t height;
    double dpi_x;  // carried to the output file
    double dpi_y;
    int threads;   // PNG compression threads; 0 for one per core
};

struct RowSink {
    ImageFormat format;
    OutputFile* output;
    WriteBuffer buffer;
    int buffer_begun;
    BmpWriter bmp;
    int bmp_begun;
    PngWriter* png;
    SystemEncoder* encoder;
};

// Starts the output image in the output's temporary file. 0 with the reason
// when not; EndRowSink is called whatever this gives.
int BeginRowSink(const SystemCodecs& codecs, ImageFormat format, const RowSinkOptions& options,
                 OutputFile* output, RowSink* sink, char (&why)[kReasonSize]);
// The next row (width BGR pixels), rows top to bottom. 0 with the reason when
// the writing fails.
int WriteSinkRow(RowSink* sink, const uint8_t* bgr, char (&why)[kReasonSize]);
// Completes the image once every row has come. 0 with the reason when not.
int FinishRowSink(RowSink* sink, char (&why)[kReasonSize]);
// Stops the writer (its threads) and lets go of the file, finished or not.
void EndRowSink(RowSink* sink);

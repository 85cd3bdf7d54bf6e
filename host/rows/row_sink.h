// Where the filtered rows go: the output's temporary file, through the
// writer that the table of formats names for the output's format and a
// buffer that gathers the writer's many small writes into few large ones.
#pragma once

#include "host/base/reason.h"
#include "host/codecs/image_formats.h"
#include "host/platform/output_file.h"
#include "host/rows/write_buffer.h"

#include <cstdint>

struct RowSink {
    const ImageCodec* codec;
    OutputFile* output;
    WriteBuffer buffer;
    int buffer_begun;
    ImageWriter* writer;
};

// Starts the output image (header's size and resolution, the metadata the
// format holds; metadata may be null) in the output's temporary file. 0 with the reason when not; EndRowSink is called whatever
// this gives.
int BeginRowSink(ImageFormat format, const ImageHeader& header, const ImageWriteSettings& settings,
                 ImageMetadata* metadata, OutputFile* output, RowSink* sink, char (&why)[kReasonSize]);
// For a format with pages: the page written is complete, the next begins
// (header's size and pixels). 0 with the reason when not.
int NextSinkPage(RowSink* sink, const ImageHeader& header, char (&why)[kReasonSize]);
// The next row in the header's pixels, rows top to bottom. 0 with the reason
// when the writing fails.
int WriteSinkRow(RowSink* sink, const uint8_t* bgr, char (&why)[kReasonSize]);
// Completes the image once every row has come. 0 with the reason when not.
int FinishRowSink(RowSink* sink, char (&why)[kReasonSize]);
// Stops the writer (its threads) and lets go of the file, finished or not.
void EndRowSink(RowSink* sink);

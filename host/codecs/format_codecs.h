// The readers and writers the format files define, for the table of formats
// (image_formats.cpp) alone.
#pragma once

#include "host/codecs/codec.h"

extern const ImageReaderOps kPngReader;
extern const ImageWriterOps kPngWriter;
extern const ImageReaderOps kBmpReader;
extern const ImageWriterOps kBmpWriter;
extern const ImageReaderOps kJpegReader;
extern const ImageWriterOps kJpegWriter;
extern const ImageReaderOps kTiffReader;
extern const ImageWriterOps kTiffWriter;

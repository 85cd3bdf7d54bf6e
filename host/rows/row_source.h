// Where the rows of the input image come from. BMP files are read by the
// host itself, row by row from a sliding window of a mapping of the file
// (RLE files are decoded whole first); every other format goes through the
// system's decoder.
#pragma once

#include "host/rows/file_window.h"
#include "host/base/reason.h"
#include "host/codecs/system_codecs.h"
#include "imageio/bmp_read.h"

#include <cstdint>

enum RowSourceKind {
    kSourceNone,
    kSourceBmpRows,     // each row read from the file as it is asked for
    kSourceBmpDecoded,  // an RLE picture, decoded whole
    kSourceSystem,
};

struct RowSource {
    RowSourceKind kind;
    int32_t width;
    int32_t height;
    double dpi_x;  // the file's resolution; 96 when it gives none
    double dpi_y;
    FileWindow window;
    BmpLayout layout;
    uint8_t* decoded;  // kSourceBmpDecoded: one colour index a pixel
    SystemDecoder* decoder;
};

// Opens the image file at path. 0 with the reason when it cannot be read;
// nothing is held then.
int OpenRowSource(const SystemCodecs& codecs, const char* path, RowSource* source,
                  char (&why)[kReasonSize]);
// Row (0 the top, any order) as width BGR pixels. 0 with the reason when the
// row cannot be read.
int ReadSourceRow(RowSource* source, int32_t row, uint8_t* bgr, char (&why)[kReasonSize]);
void CloseRowSource(RowSource* source);

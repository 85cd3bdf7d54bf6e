// An input image file read through its format's reader, whatever the format:
// the format is told from the file's first bytes (the name does not count),
// then its row of the table of formats reads it. Rows may be asked in any
// order; a reader that goes forward only is started again from the top for a
// row above the last one read (the plug-in asks for each row once, in order,
// so a run never pays for that); such a reader of a regular file decodes
// its rows ahead on a thread of its own while they come in order. When the reading is upright, a picture
// whose orientation turns it is given turned: mirrored left to right row by
// row, or turned whole in memory (within the reading's max_memory).
#pragma once

#include "host/codecs/image_formats.h"
#include "host/codecs/read_ahead.h"

struct InputImage {
    ImageInput input;
    ImageReading reading;    // the rules asked, and the damage the reader passed over
    ImageMetadata metadata;  // what the file says beside its pixels
    const ImageCodec* codec;
    ImageReader* reader;
    ImageHeader header;  // of the page read, as its rows are given: upright when the reading turns it
    ImageHeader stored;  // of the page read, as the file stores it
    int turned;          // the orientation applied to the rows (2 … 8); 0 when they come as stored
    uint8_t* upright;    // the whole picture turned upright (orientations 3 to 8); else null
    int32_t page;        // the page read, 0 the first
    int32_t next_row;    // the row a forward-only reader gives next (not counting read_ahead's)
    ReadAhead* read_ahead;  // a forward-only reader's rows decoded on a thread; null when not
    int out_of_order;    // 1 once a row came out of order (or no thread could read ahead): rows are read here
    int failed;          // a row could not be read: the reader's state is lost
};

// Opens the image file and reads its header, under rules' max_memory,
// strict and upright (the rest of rules is not used). 0 with the reason when it cannot be
// read, is in no format read here, or its reader refuses it; nothing is held
// then.
int OpenInputImage(const char* path, const ImageReading& rules, InputImage* image, char (&why)[kReasonSize]);
// Makes page (0 the first, below header.pages) the one read; its header
// replaces the first's. 0 with the reason when it cannot be read.
int SelectInputPage(InputImage* image, int32_t page, char (&why)[kReasonSize]);
// Row `row` (0 the top) in the header's pixels. 0 with the reason when it
// cannot be read; every later row then fails too.
int ReadInputImageRow(InputImage* image, int32_t row, uint8_t* bgr, char (&why)[kReasonSize]);
// Safe on a closed or zeroed image.
void CloseInputImage(InputImage* image);

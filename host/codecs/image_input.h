// An input image file's bytes for the readers, over the platform's input
// file (host/platform/input_file.h): a regular file is read through a sliding
// window of mappings, anywhere and in any order; anything else (a pipe, a
// device) as a stream, from its start to its end. The first bytes of a stream
// are read ahead to tell its format and handed to the reader all the same,
// so the reader sees the whole file.
#pragma once

#include "host/base/reason.h"
#include "host/codecs/file_window.h"

#include <cstddef>
#include <cstdint>

// The bytes read ahead to tell the format: enough for every signature.
constexpr size_t kImageHeadBytes = 16;

struct ImageInput {
    InputFile* file;     // the open file; null when closed
    int mapped;          // 1: a regular file, read through the window
    uint64_t size;       // a mapped file's size
    FileWindow window;   // a mapped file's views
    uint64_t position;   // where the next sequential read begins
    uint8_t head[kImageHeadBytes];  // a stream's first bytes, read ahead
    size_t head_bytes;
};

// Opens the file for reading ("-" is standard input). 0 with the reason when
// it cannot be (missing, a folder, no access); nothing is held then.
int OpenImageInput(const char* path, ImageInput* input, char (&why)[kReasonSize]);
// The file's first bytes, at most kImageHeadBytes (fewer in a shorter file;
// none in an empty one), without taking them from the stream.
int PeekImageInput(ImageInput* input, const uint8_t** head, size_t* bytes, char (&why)[kReasonSize]);
// The next `wanted` bytes into `to`; *got is less only at the end of the
// file. 0 with the reason when the system could not read.
int ReadImageInput(ImageInput* input, uint8_t* to, size_t wanted, size_t* got, char (&why)[kReasonSize]);
// Mapped files only: the next read starts at position (at most the size).
int SeekImageInput(ImageInput* input, uint64_t position);
// Mapped files only: bytes [offset, offset + bytes), valid until the next
// call that reads. Null with the reason when they lie outside the file or
// cannot be mapped.
const uint8_t* ImageInputBytes(ImageInput* input, uint64_t offset, uint64_t bytes, char (&why)[kReasonSize]);
// Safe on a closed or zeroed input.
void CloseImageInput(ImageInput* input);

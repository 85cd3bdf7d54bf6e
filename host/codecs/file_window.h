// A sliding window over an input file: the bytes asked for are mapped with
// some room around them, in the direction the reading goes, so that reading
// rows one after another maps a new view only now and then, and never more
// than about kFileWindowBytes at once.
#pragma once

#include "host/platform/input_file.h"

#include <cstdint>

// Large enough that the views change rarely, small enough that their pages
// weigh little in the process's memory.
constexpr uint64_t kFileWindowBytes = uint64_t{8} << 20;

struct FileWindow {
    InputFile* file;
    uint64_t file_size;
    const uint8_t* view;  // null when nothing is mapped
    uint64_t view_offset;
    uint64_t view_bytes;
    uint64_t last_offset;  // of the last range asked for: the direction of the reading
};

// Takes over the open file; the window is closed with CloseFileWindow.
void BeginFileWindow(InputFile* file, uint64_t file_size, FileWindow* window);
// Bytes [offset, offset + bytes) of the file, valid until the next call. Null
// with the reason when the range lies outside the file or cannot be mapped.
const uint8_t* FileWindowBytes(FileWindow* window, uint64_t offset, uint64_t bytes,
                               char (&why)[kReasonSize]);
void CloseFileWindow(FileWindow* window);

#include "host/codecs/file_window.h"

#include <cstring>

void BeginFileWindow(InputFile* file, uint64_t file_size, FileWindow* window)
{
    memset(window, 0, sizeof *window);
    window->file = file;
    window->file_size = file_size;
}

// The view for [offset, offset + bytes): kFileWindowBytes (or the range and
// one alignment step, when that is more) that hold the range, ahead of it when
// the reading goes forward and behind it when it goes backward (a bottom-up
// file read from the top row down), cut at the file's ends.
static void PlaceView(const FileWindow& window, uint64_t offset, uint64_t bytes, uint64_t alignment,
                      uint64_t* view_offset, uint64_t* view_bytes)
{
    uint64_t length = bytes + alignment > kFileWindowBytes ? bytes + alignment : kFileWindowBytes;
    uint64_t start = offset;
    if (window.view && offset < window.last_offset) {
        uint64_t end = offset + bytes;
        start = end > length ? end - length : 0;
    }
    start -= start % alignment;
    uint64_t end = start + length;
    // start ≤ offset and end ≥ offset + bytes, both within the file.
    if (end < offset + bytes) end = offset + bytes;
    if (end > window.file_size) end = window.file_size;
    *view_offset = start;
    *view_bytes = end - start;
}

const uint8_t* FileWindowBytes(FileWindow* window, uint64_t offset, uint64_t bytes,
                               char (&why)[kReasonSize])
{
    if (bytes == 0 || offset > window->file_size || bytes > window->file_size - offset) {
        SetReason(why, "bytes %llu to %llu lie beyond the end of the file",
                  static_cast<unsigned long long>(offset),
                  static_cast<unsigned long long>(offset + bytes));
        return nullptr;
    }
    if (!window->view || offset < window->view_offset ||
        offset + bytes > window->view_offset + window->view_bytes) {
        uint64_t view_offset = 0;
        uint64_t view_bytes = 0;
        PlaceView(*window, offset, bytes, InputViewAlignment(window->file), &view_offset, &view_bytes);
        window->view = nullptr;
        if (view_bytes > SIZE_MAX) {
            SetReason(why, "%llu bytes cannot be mapped at once here",
                      static_cast<unsigned long long>(view_bytes));
            return nullptr;
        }
        window->view = MapInputView(window->file, view_offset, static_cast<size_t>(view_bytes), why);
        if (!window->view) return nullptr;
        window->view_offset = view_offset;
        window->view_bytes = view_bytes;
    }
    window->last_offset = offset;
    return window->view + (offset - window->view_offset);
}

void CloseFileWindow(FileWindow* window)
{
    CloseInputFile(window->file);
    memset(window, 0, sizeof *window);
}

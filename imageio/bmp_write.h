// Writing BMP files as the rows are produced: 24-bit colour with a 40-byte
// header, or 32-bit colour and alpha with a 124-byte (version 5) header and
// bit masks, rows bottom-up. The caller hands the rows over top to bottom,
// and each is written at its place in the file with a positioned write, so
// no whole image is held.
//
// Files past 4 GiB: the file header's 32-bit size field and the header's
// image size are written as 0 (allowed for uncompressed files); readers take
// the size from the file itself.
#pragma once

#include <cstddef>
#include <cstdint>

// The host's sink: writes size bytes at offset of the output file; 1 on
// success. (WriteFile with an OVERLAPPED offset on Windows, pwrite natively.)
using WriteAtProc = int (*)(void* context, uint64_t offset, const uint8_t* bytes, size_t size);

// Headers of the two forms written.
constexpr uint32_t kBmpWrittenHeadBytes = 14 + 40;
constexpr uint32_t kBmpAlphaHeadBytes = 14 + 124;

struct BmpWriter {
    WriteAtProc write_at;
    void* context;
    int32_t width;
    int32_t height;
    int alpha;             // 1: 32-bit rows with alpha
    uint32_t head_bytes;   // where the rows begin
    uint64_t stride;       // bytes of a stored row
    int32_t rows_written;
    uint8_t* row;          // one stored row with its padding
    int failed;            // a write failed, or too many rows came
};

// The whole file's size, headers and stride × height; 0 for a width or
// height below 1 or a size that does not fit in 64 bits.
int BmpFileSize(int32_t width, int32_t height, int alpha, uint64_t* bytes);

// Starts a file of width × height pixels, 32-bit with alpha when alpha is 1,
// and writes its headers; dpi_x and dpi_y (0 when not known) become its
// resolution. 0 when the size is out of range, there is no memory for a row,
// or the write fails; nothing is held then.
int BeginBmpWrite(BmpWriter* writer, int32_t width, int32_t height, int alpha, double dpi_x, double dpi_y,
                  WriteAtProc write_at, void* context);
// Writes the next row (width pixels of blue, green, red, and alpha when the
// file has it; rows top to bottom). 0 when the write fails, an earlier one
// did, or all rows are written already.
int WriteBmpRow(BmpWriter* writer, const uint8_t* pixels);
// 1 when every row was written and no write failed.
int FinishBmpWrite(const BmpWriter* writer);
// Gives back the row buffer; the writer may be ended after any failure.
void EndBmpWrite(BmpWriter* writer);

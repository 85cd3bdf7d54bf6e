/*
 * Rows pass one at a time through a single padded buffer that BeginBmpWrite allocates and
 * EndBmpWrite frees. The headers go out complete at offset 0 before the first row, since the
 * arguments alone settle every field. WriteBmpRow then fills the file from its end back towards
 * the headers, and failed stays set after an error so that later rows are refused. FinishBmpWrite
 * only reports the outcome, so EndBmpWrite must still follow it.
 */
#include "imageio/bmp_write.h"

#include "imageio/memory.h"
#include "imageio/resolution.h"
#include "platform/bitmap_format.h"

#include <cstring>

namespace {

// Stored byte by byte, as fields such as head + 2 are not aligned for a 32-bit store.
void PutLe16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void PutLe32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

constexpr uint32_t kV5HeaderSize = 124;
constexpr uint32_t kLcsSrgb = 0x73524742;  // 'sRGB': the colour space of a version 5 header

}  // namespace

int BmpFileSize(int32_t width, int32_t height, int alpha, uint64_t* bytes)
{
    if (width < 1 || height < 1) return 0;
    return RowsSizeFits(StrideOf(alpha ? 32 : 24, width), height, alpha ? kBmpAlphaHeadBytes : kBmpWrittenHeadBytes,
                        bytes);
}

int BeginBmpWrite(BmpWriter* writer, int32_t width, int32_t height, int alpha, double dpi_x, double dpi_y,
                  WriteAtProc write_at, void* context)
{
    // Cleared before any check, so after a refusal row is null and EndBmpWrite has nothing to
    // free.
    memset(writer, 0, sizeof *writer);
    uint64_t file_size = 0;
    if (!write_at || !BmpFileSize(width, height, alpha, &file_size)) return 0;
    const uint64_t stride = static_cast<uint64_t>(StrideOf(alpha ? 32 : 24, width));
    // Where size_t is 32 bits, the cast below would cut a longer stride short.
    if (stride > SIZE_MAX) return 0;
    auto* row = static_cast<uint8_t*>(ImageioAlloc(static_cast<size_t>(stride)));
    if (!row) return 0;
    memset(row, 0, static_cast<size_t>(stride));  // the padding stays 0

    // Past 4 GiB the 32-bit size fields cannot hold the sizes; 0 is allowed
    // for uncompressed files and readers go by the file itself.
    const uint32_t head_bytes = alpha ? kBmpAlphaHeadBytes : kBmpWrittenHeadBytes;
    // Tested apart from file_size: with alpha, an image_size of 4294967280 still fits its field
    // while the file's 4294967418 is written as 0.
    const uint64_t image_size = file_size - head_bytes;
    uint8_t head[kBmpAlphaHeadBytes] = {};
    head[0] = 'B';
    head[1] = 'M';
    PutLe32(head + 2, file_size <= UINT32_MAX ? static_cast<uint32_t>(file_size) : 0);
    PutLe32(head + 10, head_bytes);
    PutLe32(head + 14, alpha ? kV5HeaderSize : kInfoHeaderSize);
    PutLe32(head + 18, static_cast<uint32_t>(width));
    PutLe32(head + 22, static_cast<uint32_t>(height));  // positive: bottom-up
    PutLe16(head + 26, 1);
    PutLe16(head + 28, alpha ? 32 : 24);
    PutLe32(head + 30, alpha ? kCompressionBitFields : kCompressionNone);
    PutLe32(head + 34, image_size <= UINT32_MAX ? static_cast<uint32_t>(image_size) : 0);
    PutLe32(head + 38, static_cast<uint32_t>(PixelsPerMetreOfDpi(dpi_x)));
    PutLe32(head + 42, static_cast<uint32_t>(PixelsPerMetreOfDpi(dpi_y)));
    // Read little-endian, the bytes blue, green, red, alpha match these masks, so WriteBmpRow
    // copies pixels unchanged.
    if (alpha) {
        // Red, green, blue and alpha masks, then the colour space.
        PutLe32(head + 54, 0x00FF0000);
        PutLe32(head + 58, 0x0000FF00);
        PutLe32(head + 62, 0x000000FF);
        PutLe32(head + 66, 0xFF000000);
        PutLe32(head + 70, kLcsSrgb);
    }
    if (!write_at(context, 0, head, head_bytes)) {
        ImageioFree(row);
        return 0;
    }
    writer->write_at = write_at;
    writer->context = context;
    writer->width = width;
    writer->height = height;
    writer->alpha = alpha;
    writer->head_bytes = head_bytes;
    writer->stride = stride;
    writer->row = row;
    return 1;
}

int WriteBmpRow(BmpWriter* writer, const uint8_t* pixels)
{
    // One row too many also sets failed, so FinishBmpWrite then returns 0 even for a complete
    // picture.
    if (writer->failed || !writer->row || writer->rows_written >= writer->height) {
        writer->failed = 1;
        return 0;
    }
    memcpy(writer->row, pixels, (writer->alpha ? 4 : 3) * static_cast<size_t>(writer->width));
    // Picture row r is stored row height - 1 - r; the offset is below the file size.
    const uint64_t stored = static_cast<uint64_t>(writer->height - 1 - writer->rows_written);
    // With height 3, stride 12 and 54 head bytes, the first row lands at 54 + 2 × 12 = 78 and the
    // last at 54.
    const uint64_t offset = writer->head_bytes + stored * writer->stride;
    if (!writer->write_at(writer->context, offset, writer->row, static_cast<size_t>(writer->stride))) {
        writer->failed = 1;
        return 0;
    }
    ++writer->rows_written;
    return 1;
}

int FinishBmpWrite(const BmpWriter* writer)
{
    // Needs the row buffer, so ask before EndBmpWrite.
    return writer->row && !writer->failed && writer->rows_written == writer->height;
}

void EndBmpWrite(BmpWriter* writer)
{
    ImageioFree(writer->row);
    writer->row = nullptr;
}

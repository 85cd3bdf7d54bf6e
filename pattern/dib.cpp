#include "pattern/dib.h"

#include "platform/platform.h"

#include <cstring>

BitmapInfoHeader HeaderOf(const PackedDib* dib)
{
    BitmapInfoHeader header;
    memcpy(&header, dib, sizeof header);
    return header;
}

int64_t PaletteSize(const PackedDib* dib) { return PaletteSize(HeaderOf(dib)); }

static int IsBitmapDepth(uint32_t bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Why a dib with this header is refused, before any of its rows is looked
// at; null when the header is one LoadPackedDib reads, *needed then being the
// bytes its header, colour table and rows take.
static const char* WhyHeaderIsRefused(const BitmapInfoHeader& header, uint64_t* needed)
{
    if (header.size != kInfoHeaderSize) return "the header is not the 40-byte form";
    if (header.width < 1 || header.height < 1) return "its width or height is below 1 (or the rows are top-down)";
    if (header.planes != 1) return "its plane count is not 1";
    if (!IsBitmapDepth(header.bit_count)) return "its bits per pixel are not 1, 4, 8, 16, 24 or 32";
    int bit_fields = header.compression == kCompressionBitFields &&
                     (header.bit_count == 16 || header.bit_count == 32);
    if (header.compression != kCompressionNone && !bit_fields) return "it is compressed";

    // Header + table (at most 4 × (2^32 − 1)) + rows.
    uint64_t table = static_cast<uint64_t>(PaletteSize(header));
    if (!RowsSizeFits(StrideOf(header.bit_count, header.width), header.height, kInfoHeaderSize + table, needed))
        return "the file is shorter than its header says";
    return nullptr;
}

const char* WhyDibIsRefused(const PackedDib* block, size_t size)
{
    if (size < kInfoHeaderSize) return "the file is too short for its header";
    uint64_t needed = 0;
    const char* why = WhyHeaderIsRefused(HeaderOf(block), &needed);
    if (why) return why;
    if (needed > size) return "the file is shorter than its header says";
    return nullptr;
}

int IsReadablePackedDib(const PackedDib* block, size_t size) { return WhyDibIsRefused(block, size) == nullptr; }

PackedDib* LoadPackedDib(const char* path)
{
    const char* why = nullptr;
    return LoadPackedDibTellingWhy(path, &why);
}

// The dib of an open bitmap file, read past its file header: the info header
// first, which says how many bytes follow; exactly those are read, and only
// once the header is one this loader reads and the file is long enough for
// it, so that a file far longer than its picture (or one whose header is
// nonsense) costs no more than its header.
static PackedDib* ReadPackedDib(FileHandle file, const char** why)
{
    uint8_t file_header[kFileHeaderSize];
    BitmapInfoHeader header;
    if (ReadBitmapFile(file, file_header, kFileHeaderSize) != kFileHeaderSize ||
        ReadBitmapFile(file, &header, kInfoHeaderSize) != kInfoHeaderSize) {
        *why = WhyDibIsRefused(nullptr, 0);
        return nullptr;
    }
    uint64_t needed = 0;
    if ((*why = WhyHeaderIsRefused(header, &needed))) return nullptr;
    const int64_t size = BitmapFileSize(file);
    if (size < 0) {
        *why = "its size cannot be told";
        return nullptr;
    }
    if (needed > static_cast<uint64_t>(size) - kFileHeaderSize) {
        *why = "the file is shorter than its header says";
        return nullptr;
    }
    // The reads take 32-bit counts, and no such picture fits a block anyway.
    if (needed > UINT32_MAX || needed > SIZE_MAX) {
        *why = "its picture takes more than 4 GiB";
        return nullptr;
    }
    auto* dib = static_cast<PackedDib*>(AllocBlock(static_cast<size_t>(needed)));
    if (!dib) {
        *why = "there is not enough memory to read it";
        return nullptr;
    }
    memcpy(dib, &header, sizeof header);
    const uint32_t rest = static_cast<uint32_t>(needed) - kInfoHeaderSize;
    // A file that shrank since its size was told.
    if (ReadBitmapFile(file, dib + kInfoHeaderSize, rest) != rest) {
        FreeBlock(dib);
        *why = "the file is shorter than its header says";
        return nullptr;
    }
    return dib;
}

PackedDib* LoadPackedDibTellingWhy(const char* path, const char** why)
{
    FileHandle file = OpenBitmapFileTellingWhy(path, why);
    if (file == kNoFile) return nullptr;
    PackedDib* dib = ReadPackedDib(file, why);
    CloseBitmapFile(file);
    return dib;
}

PackedDib* CreatePackedDib(int32_t width, int32_t height, uint32_t bits_per_pixel)
{
    uint64_t size = 0;
    if (!RowsSizeFits(StrideOf(bits_per_pixel, width), height, kInfoHeaderSize, &size) || size > SIZE_MAX)
        return nullptr;
    auto* dib = static_cast<PackedDib*>(AllocBlock(static_cast<size_t>(size)));
    if (!dib) return nullptr;
    BitmapInfoHeader header = {};
    header.size = kInfoHeaderSize;
    header.width = width;
    header.height = height;
    header.planes = 1;
    header.bit_count = static_cast<uint16_t>(bits_per_pixel);
    header.compression = kCompressionNone;
    memcpy(dib, &header, sizeof header);
    return dib;
}

void GetDibInfo(const PackedDib* dib, int32_t* width, int32_t* height, uint32_t* bits_per_pixel)
{
    if (!dib) return;
    BitmapInfoHeader header = HeaderOf(dib);
    *width = header.width;
    *height = header.height;
    *bits_per_pixel = header.bit_count;
}

// The range rule shared by ReadBgrRow and WriteBgrRow. On 1 the span to copy
// is columns x0 … x1 of the picture, starting at element `skip` of the row.
static int ClipSpan(int32_t width, int32_t height, int32_t row, int32_t& x0, int32_t& x1,
                    int64_t& skip)
{
    if (row < 0 || row > height - 1) return 0;
    skip = 0;
    if (x0 < 0) {
        skip = -static_cast<int64_t>(x0);
        x0 = 0;
    }
    if (x0 > width - 1 || x1 < 0) return 0;
    if (x1 > width - 1) x1 = width - 1;
    return x1 >= x0;
}

static size_t RowOffset(int32_t height, int64_t stride, int32_t row, int32_t x0)
{
    return kInfoHeaderSize + static_cast<size_t>(height - 1 - row) * static_cast<size_t>(stride) +
           3 * static_cast<size_t>(x0);
}

int ReadBgrRow(const PackedDib* dib, int32_t row, int32_t x0, int32_t x1, uint8_t* row_out)
{
    BitmapInfoHeader header = HeaderOf(dib);
    if (header.bit_count != 24) return 0;
    int64_t skip = 0;
    if (!ClipSpan(header.width, header.height, row, x0, x1, skip)) return 0;
    int64_t stride = StrideOf(24, header.width);
    memcpy(row_out + 3 * skip, dib + RowOffset(header.height, stride, row, x0),
           3 * static_cast<size_t>(x1 - x0 + 1));
    return 1;
}

int WriteBgrRow(PackedDib* dib, int32_t width, int32_t height, int64_t stride, int32_t row,
                int32_t x0, int32_t x1, const uint8_t* row_in)
{
    int64_t skip = 0;
    if (!ClipSpan(width, height, row, x0, x1, skip)) return 0;
    memcpy(dib + RowOffset(height, stride, row, x0), row_in + 3 * skip,
           3 * static_cast<size_t>(x1 - x0 + 1));
    return 1;
}

int ReadRawRow(const PackedDib* dib, uint32_t pixel_offset, uint32_t bits_per_pixel, int32_t width,
               int32_t height, int32_t row, uint8_t* row_out)
{
    size_t stride = static_cast<size_t>(StrideOf(bits_per_pixel, width));
    memcpy(row_out, dib + pixel_offset + static_cast<size_t>(height - 1 - row) * stride, stride);
    return 1;
}

// Reading BMP files from their bytes, as a mapping of the file gives them.
// The headers are checked once (ParseBmpHeaders); then any row, in any order,
// is converted on demand into 24-bit BGR (3 bytes a pixel, blue first), row 0
// being the top row. Nothing is read outside the bytes handed over, and every
// size is computed in checked 64-bit arithmetic.
//
// Two ways to read the rows:
// - the whole file in memory: OpenBmpImage, ReadBmpImageRow, CloseBmpImage;
// - a window of the file at a time (a file too large to map whole): the
//   caller maps what BmpRowFileRange names and hands the row's bytes to
//   ConvertBmpRow. An RLE picture's data is walked once first (IndexBmpRle),
//   then each row is decoded from the codes BmpRleRowRange names.
#pragma once

#include <cstddef>
#include <cstdint>

// The most bytes from the start of the file that ParseBmpHeaders reads: file
// header, the longest info header, then at most 256 colour entries of 4 bytes
// (the 12 mask bytes after a 40-byte header lie within that).
constexpr size_t kBmpHeadBytes = 14 + 124 + 256 * 4;

// What every BMP file begins with.
constexpr char kBmpSignature[] = "BM";

// Room for the reason a file is refused: a short English phrase for a
// one-line message ("the file is cut short: 1200 of 3000 bytes of pixel rows").
constexpr size_t kBmpWhySize = 160;

// How the stored pixels become BGR.
enum BmpPixelForm {
    kBmpIndexed = 1,  // 1, 4 or 8 bits through the colour table
    kBmpBgr = 2,      // 24 bits, blue, green, red
    kBmpMasked = 3,   // 16 or 32 bits, channels cut out by masks (alpha apart, BmpAlphaOfRow)
    kBmpRle8 = 4,     // run-length encoded 8 bits: decode with DecodeBmpRle
    kBmpRle4 = 5,     // run-length encoded 4 bits: decode with DecodeBmpRle
};

// One colour channel of a masked pixel: (pixel & mask) >> shift gives a value
// of `bits` bits (1 … 32; 0 when the mask is empty and the channel reads 0).
struct BmpChannel {
    uint32_t mask;
    uint32_t shift;
    uint32_t bits;
};

struct BmpLayout {
    int32_t width;             // at least 1
    int32_t height;            // rows, at least 1 (the sign of the file's field is in top_down)
    int top_down;              // 1 when the first stored row is the top row
    uint32_t header_size;      // 12, 40, 52, 56, 108 or 124
    uint32_t bits_per_pixel;   // 1, 4, 8, 16, 24 or 32
    uint32_t compression;      // as the header gives it
    BmpPixelForm form;
    uint64_t file_size;
    uint64_t pixel_offset;     // where the first stored row (or the RLE data) begins
    uint64_t stride;           // bytes of one stored row (0 for RLE)
    uint32_t palette_entries;  // colours the file's table gives; indexes past them read as black
    uint8_t palette[256][3];   // blue, green, red; entries past palette_entries are black
    BmpChannel channels[3];    // blue, green, red (kBmpMasked)
    BmpChannel alpha;          // kBmpMasked with an alpha mask: its channel; else mask 0
    int32_t x_pixels_per_metre;  // as the header gives them; 0 when it gives none
    int32_t y_pixels_per_metre;
};

// Checks the file's headers and fills *layout. head holds the first head_size
// bytes of a file of file_size bytes; head_size must be at least
// min(file_size, kBmpHeadBytes). Refused, with the reason in why (when not
// null): a signature other than "BM", header sizes other than those above,
// width below 1, height 0, planes other than 1, depths and compressions other
// than those above (JPEG or PNG inside, unknown compressions), masks or a
// colour table that do not fit before the pixel data, and a file shorter than
// its rows need. 1 when the rows can be read.
int ParseBmpHeaders(const uint8_t* head, size_t head_size, uint64_t file_size, BmpLayout* layout,
                    char* why, size_t why_size);

// 1 when each row can be read straight from the file (every form but RLE).
int BmpRowsStream(const BmpLayout& layout);

// The range of the file that row (0 the top row) is read from: *offset and
// *bytes (layout.stride). 0 for a row outside the picture or an RLE picture.
int BmpRowFileRange(const BmpLayout& layout, int32_t row, uint64_t* offset, uint64_t* bytes);

// Converts one stored row (layout.stride bytes, as BmpRowFileRange names
// them) into layout.width pixels of BGR at bgr.
void ConvertBmpRow(const BmpLayout& layout, const uint8_t* stored_row, uint8_t* bgr);
// 1 when the pixels carry alpha: bit fields (a header of 56 bytes or more,
// or compression 6 after a 40-byte one) with an alpha mask.
int BmpHasAlpha(const BmpLayout& layout);
// The alpha of each pixel of a stored row, 8 bits, into alpha (width bytes).
void BmpAlphaOfRow(const BmpLayout& layout, const uint8_t* stored_row, uint8_t* alpha);

// RLE pictures: the range of the file that holds the compressed data.
int BmpRleDataRange(const BmpLayout& layout, uint64_t* offset, uint64_t* bytes);

// Where one file line's codes begin in the RLE data: the line (counted from
// the bottom, as the data comes), the column its first code paints, the
// codes' offset in the data.
struct BmpRleStart {
    uint32_t line;
    uint32_t x;
    uint64_t offset;
};

// RLE rows are read one at a time too, through an index of where each row's
// codes begin, in file order. A row without codes (passed over by a delta,
// or after the end of the picture) has no start and reads as index 0.
struct BmpRleIndex {
    BmpRleStart* starts;
    size_t count;        // at most one a code, so it grows with the data, not the picture
    uint64_t data_size;  // bytes of the RLE data
};

// Walks the whole RLE data (as BmpRleDataRange names it), checking it, and
// notes each row's start. Refused, with the reason: a delta that would leave
// the picture, runs after the last row, data that ends before the picture
// does, no memory for the index. Pixels the data passes over get index 0,
// and pixels of a run past the row's end are dropped (some writers encode
// the row padding).
int IndexBmpRle(const BmpLayout& layout, const uint8_t* data, uint64_t size, BmpRleIndex* index, char* why,
                size_t why_size);
// The codes of row (0 the top row) in the RLE data: *offset and *bytes. 0
// when the row has none.
int BmpRleRowRange(const BmpLayout& layout, const BmpRleIndex& index, int32_t row, uint64_t* offset,
                   uint64_t* bytes);
// Converts row from its codes (the bytes BmpRleRowRange names; null for a
// row without codes) into layout.width BGR pixels.
void ConvertBmpRleRow(const BmpLayout& layout, const BmpRleIndex& index, int32_t row, const uint8_t* codes,
                      uint64_t size, uint8_t* bgr);
void FreeBmpRleIndex(BmpRleIndex* index);

// The file's resolution in dots per inch; both 0 when it gives none.
void BmpDpi(const BmpLayout& layout, double* dpi_x, double* dpi_y);

// A whole file in memory (a mapping of all of it).
struct BmpImage {
    BmpLayout layout;
    const uint8_t* bytes;  // the file, size bytes
    uint64_t size;
    BmpRleIndex rle;       // RLE pictures: where each row's codes begin
};

// Parses the file and, for RLE, indexes its rows. 0 with a reason when
// refused; nothing is held then.
int OpenBmpImage(const uint8_t* bytes, uint64_t size, BmpImage* image, char* why, size_t why_size);
// Row (0 the top row) as layout.width BGR pixels; 0 for a row outside the picture.
int ReadBmpImageRow(const BmpImage& image, int32_t row, uint8_t* bgr);
// Gives back what OpenBmpImage took; the file's bytes stay the caller's.
void CloseBmpImage(BmpImage* image);

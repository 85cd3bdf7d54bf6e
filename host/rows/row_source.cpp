/*
 * Opens an image and gives out its rows as BGR, by a path chosen once at opening and kept in kind.
 * A mapped file that starts with the BMP signature is parsed here; its rows are converted from the
 * file window or, for RLE, from a buffer of decoded indices. Other files go to the system decoder.
 * The opening helpers return at the first failure without releasing anything, because
 * OpenRowSource then calls CloseRowSource on whatever was acquired.
 */
#include "host/rows/row_source.h"

#include <climits>
#include <cstdlib>
#include <cstring>

static int IsBmpFile(const uint8_t* head, uint64_t size)
{
    // The size is tested first, so a file of one byte is never read past its end.
    return size >= 2 && head[0] == 'B' && head[1] == 'M';
}

// RLE data comes in one run for the whole picture: it is mapped whole and
// decoded into one colour index a pixel.
static int DecodeRlePicture(RowSource* source, char (&why)[kReasonSize])
{
    uint64_t offset = 0;
    uint64_t bytes = 0;
    size_t decoded_bytes = 0;
    char bmp_why[kBmpWhySize] = "";
    if (!BmpRleDataRange(source->layout, &offset, &bytes) ||
        !BmpDecodedSize(source->layout, &decoded_bytes)) {
        SetReason(why, "its %d x %d pixels do not fit in memory here", source->layout.width,
                  source->layout.height);
        return 0;
    }
    // data points into the window, so the window stays open until the decoding is over.
    const uint8_t* data = FileWindowBytes(&source->window, offset, bytes, why);
    if (!data) return 0;
    source->decoded = static_cast<uint8_t*>(malloc(decoded_bytes));
    if (!source->decoded) {
        SetReason(why, "not enough memory to decode its %d x %d pixels", source->layout.width,
                  source->layout.height);
        return 0;
    }
    if (!DecodeBmpRle(source->layout, data, bytes, source->decoded, bmp_why, sizeof bmp_why)) {
        SetReason(why, "%s", bmp_why);
        return 0;
    }
    // The file is no longer needed.
    CloseFileWindow(&source->window);
    return 1;
}

static int OpenBmpSource(RowSource* source, const uint8_t* head, size_t head_size,
                         char (&why)[kReasonSize])
{
    char bmp_why[kBmpWhySize] = "";
    if (!ParseBmpHeaders(head, head_size, source->window.file_size, &source->layout, bmp_why,
                         sizeof bmp_why)) {
        SetReason(why, "%s", bmp_why);
        return 0;
    }
    source->width = source->layout.width;
    source->height = source->layout.height;
    BmpDpi(source->layout, &source->dpi_x, &source->dpi_y);
    // A file that gives none counts as 96 dots per inch, as the system's
    // decoders have it for every other format.
    if (!(source->dpi_x > 0.0 && source->dpi_y > 0.0)) {
        // One unusable axis replaces both: 300 by 0 becomes 96 by 96. The negated test above also
        // catches NaN, which compares false with everything.
        source->dpi_x = 96.0;
        source->dpi_y = 96.0;
    }
    if (BmpRowsStream(source->layout)) {
        source->kind = kSourceBmpRows;
        return 1;
    }
    source->kind = kSourceBmpDecoded;
    return DecodeRlePicture(source, why);
}

// The plug-in holds a row of 3 × width bytes in signed 32-bit arithmetic.
static int SizeSupported(const RowSource& source, char (&why)[kReasonSize])
{
    // The limit is 715827882 pixels, a row of 2147483646 bytes; one pixel more would exceed
    // INT32_MAX.
    if (source.width <= INT32_MAX / 3) return 1;
    SetReason(why, "its size %d x %d is not supported", source.width, source.height);
    return 0;
}

static int OpenSource(const SystemCodecs& codecs, const char* path, RowSource* source,
                      char (&why)[kReasonSize])
{
    InputFile* file = nullptr;
    uint64_t size = 0;
    // Files that cannot be mapped (missing, empty) go to the system decoder,
    // which gives the errors their usual wording.
    char map_why[kReasonSize] = "";
    if (OpenInputFile(path, &file, &size, map_why)) {
        BeginFileWindow(file, size, &source->window);
        // Compared in 64 bits before the cast, so a huge file is not cut to a small size where
        // size_t has 32 bits. A file shorter than kBmpHeadBytes gives all it has.
        size_t head_size = size < kBmpHeadBytes ? static_cast<size_t>(size) : kBmpHeadBytes;
        const uint8_t* head = FileWindowBytes(&source->window, 0, head_size, why);
        // Once the file is mapped, a failure to read its head fails the opening; the system
        // decoder is not tried.
        if (!head) return 0;
        if (IsBmpFile(head, size)) return OpenBmpSource(source, head, head_size, why);
        // Not a BMP: the mapping is let go before the system decoder opens the same path.
        CloseFileWindow(&source->window);
    }
    DecodedImageInfo info = {};
    if (!OpenSystemDecoder(codecs, path, &source->decoder, &info, why)) return 0;
    source->kind = kSourceSystem;
    source->width = info.width;
    source->height = info.height;
    source->dpi_x = info.dpi_x;
    source->dpi_y = info.dpi_y;
    return 1;
}

int OpenRowSource(const SystemCodecs& codecs, const char* path, RowSource* source,
                  char (&why)[kReasonSize])
{
    memset(source, 0, sizeof *source);
    // The size is checked after a successful opening, so a picture refused for its width still
    // holds resources that the close below has to release.
    if (OpenSource(codecs, path, source, why) && SizeSupported(*source, why)) return 1;
    CloseRowSource(source);
    return 0;
}

int ReadSourceRow(RowSource* source, int32_t row, uint8_t* bgr, char (&why)[kReasonSize])
{
    if (row < 0 || row >= source->height) {
        SetReason(why, "row %d lies outside the picture", row);
        return 0;
    }
    switch (source->kind) {
    case kSourceBmpRows: {
        uint64_t offset = 0;
        uint64_t bytes = 0;
        if (!BmpRowFileRange(source->layout, row, &offset, &bytes)) {
            SetReason(why, "row %d lies outside the picture", row);
            return 0;
        }
        // stored points into the sliding window, so the row is converted before the window is
        // asked for another range.
        const uint8_t* stored = FileWindowBytes(&source->window, offset, bytes, why);
        if (!stored) return 0;
        ConvertBmpRow(source->layout, stored, bgr);
        return 1;
    }
    case kSourceBmpDecoded:
        ConvertBmpDecodedRow(source->layout, source->decoded, row, bgr);
        return 1;
    case kSourceSystem:
        return ReadSystemRow(source->decoder, row, bgr, why);
    case kSourceNone:
        break;
    }
    SetReason(why, "no image is open");
    return 0;
}

void CloseRowSource(RowSource* source)
{
    if (source->window.file) CloseFileWindow(&source->window);
    free(source->decoded);
    CloseSystemDecoder(source->decoder);
    // Clearing leaves a height of 0 and kSourceNone, so a later ReadSourceRow fails its range
    // check and a second close finds no pointer to free again.
    memset(source, 0, sizeof *source);
}

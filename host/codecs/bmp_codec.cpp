// BMP: read by imageio's BMP reader from the mapped file, each row from its
// place in the file as it is asked for (an RLE picture's rows from the index
// of where their codes begin), as 8-bit colour, with alpha where bit fields
// give an alpha mask; written by imageio's BMP writer, each row at its place
// in the file, as 24-bit colour or 32-bit colour and alpha.
#include "host/codecs/format_codecs.h"

#include "imageio/bmp_read.h"

#include <cstdlib>
#include <cstring>

struct BmpReader {
    ImageInput* input;
    BmpLayout layout;
    uint8_t* colour;       // a row's colour and its alpha, for pictures with alpha
    uint8_t* alpha;
    BmpRleIndex rle;       // RLE pictures only
    uint64_t rle_offset;   // where the RLE data begins in the file
};

static BmpReader* BmpOf(ImageReader* reader) { return reinterpret_cast<BmpReader*>(reader); }

static int StartBmpReader(BmpReader* reader, ImageHeader* header, char (&why)[kReasonSize])
{
    ImageInput* input = reader->input;
    char bmp_why[kBmpWhySize] = "";
    uint64_t head_size = input->size < kBmpHeadBytes ? input->size : kBmpHeadBytes;
    const uint8_t* head = ImageInputBytes(input, 0, head_size, why);
    if (!head) return 0;
    if (!ParseBmpHeaders(head, static_cast<size_t>(head_size), input->size, &reader->layout, bmp_why, sizeof bmp_why))
        return SetReason(why, "%s", bmp_why);
    const BmpLayout& layout = reader->layout;
    if (!CheckImageSize(static_cast<uint64_t>(layout.width), static_cast<uint64_t>(layout.height), why)) return 0;
    header->width = layout.width;
    header->height = layout.height;
    header->pixels = BmpHasAlpha(layout) ? PixelFormat{4, 8} : kBgr8;
    BmpDpi(layout, &header->dpi_x, &header->dpi_y);
    if (BmpHasAlpha(layout)) {
        reader->colour = static_cast<uint8_t*>(malloc(RowBytes(kBgr8, layout.width)));
        reader->alpha = static_cast<uint8_t*>(malloc(static_cast<size_t>(layout.width)));
        if (!reader->colour || !reader->alpha) return SetReason(why, "not enough memory");
    }
    uint64_t bytes = 0;
    if (!BmpRleDataRange(layout, &reader->rle_offset, &bytes)) return 1;
    const uint8_t* data = ImageInputBytes(input, reader->rle_offset, bytes, why);
    if (!data) return 0;
    // A 2-byte code paints at most a run of 255 pixels and a 4-byte delta
    // skips at most 255 rows: a picture of more than 65025 pixels a byte of
    // its codes is taken for a header that lies.
    uint64_t pixels = uint64_t{static_cast<uint32_t>(layout.width)} * static_cast<uint32_t>(layout.height);
    if (pixels / 65025 > bytes) return RefuseClaim(layout.width, layout.height, input->size, why);
    if (!IndexBmpRle(layout, data, bytes, &reader->rle, bmp_why, sizeof bmp_why)) return SetReason(why, "%s", bmp_why);
    return 1;
}

static void CloseBmpReader(ImageReader* opened)
{
    BmpReader* reader = BmpOf(opened);
    if (!reader) return;
    FreeBmpRleIndex(&reader->rle);
    free(reader->colour);
    free(reader->alpha);
    free(reader);
}

static int OpenBmpReader(ImageInput* input, ImageReading*, ImageReader** opened, ImageHeader* header,
                         char (&why)[kReasonSize])
{
    *opened = nullptr;
    BmpReader* reader = static_cast<BmpReader*>(calloc(1, sizeof(BmpReader)));
    if (!reader) return SetReason(why, "not enough memory");
    reader->input = input;
    if (StartBmpReader(reader, header, why)) {
        *opened = reinterpret_cast<ImageReader*>(reader);
        return 1;
    }
    CloseBmpReader(reinterpret_cast<ImageReader*>(reader));
    return 0;
}

static int ReadRleRow(BmpReader* reader, int32_t row, uint8_t* bgr, char (&why)[kReasonSize])
{
    uint64_t offset = 0;
    uint64_t bytes = 0;
    const uint8_t* codes = nullptr;
    if (BmpRleRowRange(reader->layout, reader->rle, row, &offset, &bytes) && bytes > 0) {
        codes = ImageInputBytes(reader->input, reader->rle_offset + offset, bytes, why);
        if (!codes) return 0;
    }
    ConvertBmpRleRow(reader->layout, reader->rle, row, codes, bytes, bgr);
    return 1;
}

static int ReadBmpRow(ImageReader* opened, int32_t row, uint8_t* pixels, char (&why)[kReasonSize])
{
    BmpReader* reader = BmpOf(opened);
    if (!BmpRowsStream(reader->layout)) return ReadRleRow(reader, row, pixels, why);
    uint64_t offset = 0;
    uint64_t bytes = 0;
    if (!BmpRowFileRange(reader->layout, row, &offset, &bytes))
        return SetReason(why, "row %d lies outside the picture", row);
    const uint8_t* stored = ImageInputBytes(reader->input, offset, bytes, why);
    if (!stored) return 0;
    if (!reader->alpha) {
        ConvertBmpRow(reader->layout, stored, pixels);
        return 1;
    }
    ConvertBmpRow(reader->layout, stored, reader->colour);
    BmpAlphaOfRow(reader->layout, stored, reader->alpha);
    for (size_t x = 0; x < static_cast<size_t>(reader->layout.width); ++x) {
        memcpy(pixels + 4 * x, reader->colour + 3 * x, 3);
        pixels[4 * x + 3] = reader->alpha[x];
    }
    return 1;
}

const ImageReaderOps kBmpReader = {OpenBmpReader, ReadBmpRow, CloseBmpReader, nullptr};

// --- Writing ---------------------------------------------------------------

struct BmpFile {
    BmpWriter bmp;
    int begun;
};

static BmpFile* BmpFileOf(ImageWriter* writer) { return reinterpret_cast<BmpFile*>(writer); }

static int BeginBmp(const ImageSink& sink, const ImageHeader& header, const ImageWriteSettings&, ImageMetadata*,
                    ImageWriter** begun, char (&why)[kReasonSize])
{
    *begun = nullptr;
    BmpFile* writer = static_cast<BmpFile*>(calloc(1, sizeof(BmpFile)));
    if (!writer) return SetReason(why, "not enough memory");
    *begun = reinterpret_cast<ImageWriter*>(writer);
    writer->begun = BeginBmpWrite(&writer->bmp, header.width, header.height, HasAlpha(header.pixels), header.dpi_x,
                                  header.dpi_y, sink.write_at, sink.context);
    return writer->begun ? 1 : SetReason(why, "the picture is too large for a BMP file");
}

static int WriteBmp(ImageWriter* writer, const uint8_t* pixels, char (&why)[kReasonSize])
{
    return WriteBmpRow(&BmpFileOf(writer)->bmp, pixels) ? 1 : SetReason(why, "the BMP writer took no more rows");
}

static int FinishBmp(ImageWriter* writer, char (&why)[kReasonSize])
{
    return FinishBmpWrite(&BmpFileOf(writer)->bmp) ? 1 : SetReason(why, "the BMP file is incomplete");
}

static void EndBmp(ImageWriter* begun)
{
    BmpFile* writer = BmpFileOf(begun);
    if (!writer) return;
    if (writer->begun) EndBmpWrite(&writer->bmp);
    free(writer);
}

const ImageWriterOps kBmpWriter = {BeginBmp, WriteBmp, FinishBmp, EndBmp, nullptr};

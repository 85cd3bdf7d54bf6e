// PNG: read row by row through libpng, whose transformations turn every
// colour type and bit depth into one of the host's pixel formats: grey or
// colour, with alpha when the file has it (a palette's or a colour's
// transparency becomes alpha), 8 or 16 bits as the file has them (palettes
// and low depths expanded to 8); written by the parallel PNG writer of
// imageio/ at any of those.
//
// libpng reports a fatal error by calling the error function, which must not
// return: it jumps back to the setjmp of the function that called into the
// library. Only plain structs live in these functions, so the jump skips no
// destructor; whatever must survive it lives in the reader.
#include "host/codecs/format_codecs.h"

#include "host/codecs/exif.h"
#include "host/codecs/metadata_chunks.h"
#include "imageio/resolution.h"

#include <png.h>

#include <csetjmp>
#include <vector>
#include <cstdlib>
#include <cstring>

// Deflate's largest ratio: a 258-byte match coded in 2 bits, about 1032 to 1.
constexpr uint64_t kDeflateLargestRatio = 1032;

struct PngReader {
    ImageInput* input;
    ImageReading* reading;
    int refused;                      // a warning the strict reading refused: message says why
    png_structp png;
    png_infop info;
    int32_t height;
    size_t row_bytes;                 // of the rows libpng gives
    uint8_t* image;                   // an interlaced file's rows, decoded whole at open; else null
    int cut_short;                    // the file ended before libpng was done
    int input_failed;                 // the system could not read it: input_why says why
    char input_why[kReasonSize];
    char message[kReasonSize];        // libpng's text for the error that ended a call
};

static void KeepPngError(png_structp png, png_const_charp message)
{
    PngReader* reader = static_cast<PngReader*>(png_get_error_ptr(png));
    snprintf(reader->message, sizeof reader->message, "%s", message);
    LowerFirstLetter(reader->message);
    png_longjmp(png, 1);
}

// Warnings about the image data (libpng goes on past them) are damage the
// reading is told of; those about chunks beside it are not.
static void NotePngWarning(png_structp png, png_const_charp message)
{
    PngReader* reader = static_cast<PngReader*>(png_get_error_ptr(png));
    static const char* const kDataWarnings[] = {"image data", "compressed data", "filter", "IDAT"};
    int about_data = 0;
    for (const char* words : kDataWarnings) about_data |= strstr(message, words) != nullptr;
    if (!about_data) return;
    char text[kReasonSize];
    snprintf(text, sizeof text, "%s", message);
    LowerFirstLetter(text);
    char refusal[kReasonSize];
    if (PassOverDamage(reader->reading, refusal, "%s", text)) return;
    reader->refused = 1;
    snprintf(reader->message, sizeof reader->message, "%s", refusal);
    png_longjmp(png, 1);
}

static void ReadPngBytes(png_structp png, png_bytep to, size_t wanted)
{
    PngReader* reader = static_cast<PngReader*>(png_get_io_ptr(png));
    size_t got = 0;
    if (!ReadImageInput(reader->input, to, wanted, &got, reader->input_why)) {
        reader->input_failed = 1;
        png_error(png, "read error");
    }
    if (got < wanted) {
        reader->cut_short = 1;
        png_error(png, "the file ends early");
    }
}

// The reason for a call that ended in libpng's error function: a file that
// ended early is named as such, whatever libpng then said.
static int PngFailure(const PngReader& reader, char (&why)[kReasonSize])
{
    if (reader.refused) SetReason(why, "%s", reader.message);
    else if (reader.input_failed) SetReason(why, "the file could not be read: %s", reader.input_why);
    else if (reader.cut_short) SetReason(why, "the file is cut short");
    else if (strcmp(reader.message, "out of memory") == 0) SetReason(why, "not enough memory");
    else SetReason(why, "the file is damaged: %s", reader.message);
    return 0;
}

// Decodes an interlaced image whole: its rows come in seven passes over the
// picture, so no row is complete before the last pass.
static int DecodeWholePng(PngReader* reader, uint32_t height, int passes, char (&why)[kReasonSize])
{
    uint64_t bytes = 0;
    if (__builtin_mul_overflow(uint64_t{reader->row_bytes}, uint64_t{height}, &bytes) ||
        !MayHoldWhole(*reader->reading, bytes, "the interlaced PNG", why))
        return 0;
    reader->image = static_cast<uint8_t*>(
        height <= SIZE_MAX / reader->row_bytes ? malloc(reader->row_bytes * height) : nullptr);
    if (!reader->image) {
        SetReason(why, "not enough memory for the interlaced image");
        return 0;
    }
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < height; ++y) png_read_row(reader->png, reader->image + reader->row_bytes * y, nullptr);
    png_read_end(reader->png, nullptr);
    return 1;
}

// The chunks of metadata come to the codec layer's own readers as they
// stand, before and after the image data; libpng reads sRGB, gAMA and cHRM.
static const png_byte kMetadataChunks[] = "tEXt\0zTXt\0iTXt\0iCCP\0eXIf";

static int TakePngChunk(png_structp png, png_unknown_chunkp chunk)
{
    PngReader* reader = static_cast<PngReader*>(png_get_user_chunk_ptr(png));
    ImageMetadata* metadata = reader->reading->metadata;
    if (!metadata) return 1;
    char type[5];
    memcpy(type, chunk->name, 4);
    type[4] = '\0';
    if (!strcmp(type, "iCCP")) {
        ReadPngIccpChunk(chunk->data, chunk->size, metadata);
    } else if (!strcmp(type, "eXIf")) {
        MetadataBlock block = {chunk->data, chunk->size};
        if (metadata->exif.bytes) NoteLeftOut(metadata, "a second EXIF chunk");
        else CollectExif(TiffBytesOfBlock(block), metadata);
    } else {
        ReadPngTextChunk(type, chunk->data, chunk->size, metadata);
    }
    return 1;
}

// What libpng read of the colour chunks.
static void KeepPngColourChunks(png_structp png, png_infop info, ImageMetadata* metadata)
{
    int intent = 0;
    if (png_get_sRGB(png, info, &intent)) {
        metadata->has_srgb = 1;
        metadata->srgb_intent = static_cast<uint8_t>(intent);
    }
    png_fixed_point gamma = 0;
    if (png_get_gAMA_fixed(png, info, &gamma) && gamma > 0) {
        metadata->has_gamma = 1;
        metadata->gamma = static_cast<uint32_t>(gamma);
    }
    png_fixed_point c[8];
    if (png_get_cHRM_fixed(png, info, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7])) {
        metadata->has_chromaticities = 1;
        for (int i = 0; i < 8; ++i) metadata->chromaticities[i] = static_cast<uint32_t>(c[i] > 0 ? c[i] : 0);
    }
}

// The stored rows' bytes, each with its filter byte, for the size, depth
// and colour type in the header's bytes (the IHDR's fields from byte 16).
static uint64_t StoredPngBytes(uint64_t width, uint64_t height, unsigned bits, unsigned colour_type)
{
    static const unsigned kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    const unsigned channels = colour_type < 7 && kChannels[colour_type] ? kChannels[colour_type] : 1;
    return (1 + (width * channels * bits + 7) / 8) * height;
}

// A mapped file's claim is judged from its header's bytes before libpng
// reads them, whose own limits (the platform's sizes among them) would name
// the size invalid rather than what the file holds.
static int CheckPngHeaderClaim(const PngReader& reader, char (&why)[kReasonSize])
{
    if (!reader.input->mapped || reader.input->size < 26) return 1;
    char unused[kReasonSize];
    const uint8_t* head = ImageInputBytes(reader.input, 0, 26, unused);
    if (!head || memcmp(head + 12, "IHDR", 4) != 0) return 1;  // libpng tells what is wrong
    const uint64_t width = uint64_t{head[16]} << 24 | head[17] << 16 | head[18] << 8 | head[19];
    const uint64_t height = uint64_t{head[20]} << 24 | head[21] << 16 | head[22] << 8 | head[23];
    // What PNG forbids is libpng's to refuse, as damage.
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return 1;
    if (!CheckImageSize(width, height, why)) return 0;
    if (StoredPngBytes(width, height, head[24], head[25]) / kDeflateLargestRatio > reader.input->size)
        return RefuseClaim(width, height, reader.input->size, why);
    return 1;
}

static int StartPngReader(PngReader* reader, ImageHeader* header, char (&why)[kReasonSize])
{
    if (!CheckPngHeaderClaim(*reader, why)) return 0;
    png_structp png = reader->png;
    png_infop info = reader->info;
    if (setjmp(png_jmpbuf(png))) return PngFailure(*reader, why);
    png_set_read_fn(png, reader, ReadPngBytes);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, kMetadataChunks, 5);
    png_set_read_user_chunk_fn(png, reader, TakePngChunk);
    // libpng's own limit is a million pixels a side; the host's is its 32-bit
    // sizes, and libpng's rows (8 bytes a pixel at the most) within what the
    // reading allows.
    uint64_t widest = reader->reading->max_memory ? reader->reading->max_memory / 8 : 0x7FFFFFFF;
    png_set_user_limits(png, static_cast<png_uint_32>(widest < 0x7FFFFFFF ? widest : 0x7FFFFFFF), 0x7FFFFFFF);
    // The chunk checksums guard every byte of the compressed data already.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, info);
    if (reader->reading->metadata) {
        KeepPngColourChunks(png, info, reader->reading->metadata);
        header->orientation = ExifOrientation(reader->reading->metadata->exif);
    }
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    if (!CheckImageSize(width, height, why)) return 0;
    // The rows as the file stores them, each with its filter byte, come from
    // compressed data within the file (a stream's size is not known).
    uint64_t stored = (uint64_t{1} + png_get_rowbytes(png, info)) * height;
    if (reader->input->mapped && stored / kDeflateLargestRatio > reader->input->size)
        return RefuseClaim(width, height, reader->input->size, why);
    header->width = static_cast<int32_t>(width);
    header->height = static_cast<int32_t>(height);
    reader->height = header->height;
    png_uint_32 per_unit_x = 0;
    png_uint_32 per_unit_y = 0;
    int unit = PNG_RESOLUTION_UNKNOWN;
    if (png_get_pHYs(png, info, &per_unit_x, &per_unit_y, &unit) && unit == PNG_RESOLUTION_METER &&
        per_unit_x <= INT32_MAX && per_unit_y <= INT32_MAX) {
        header->dpi_x = DpiOfPixelsPerMetre(static_cast<int32_t>(per_unit_x));
        header->dpi_y = DpiOfPixelsPerMetre(static_cast<int32_t>(per_unit_y));
    }
    png_set_expand(png);
    png_set_bgr(png);
    // 16-bit samples in the machine's order.
    const uint16_t probe = 1;
    if (*reinterpret_cast<const uint8_t*>(&probe) == 1) png_set_swap(png);
    int interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    int passes = interlaced ? png_set_interlace_handling(png) : 1;
    png_read_update_info(png, info);
    header->pixels = {png_get_channels(png, info), png_get_bit_depth(png, info)};
    reader->row_bytes = RowBytes(header->pixels, header->width);
    if ((header->pixels.bits != 8 && header->pixels.bits != 16) || png_get_rowbytes(png, info) != reader->row_bytes)
        return SetReason(why, "the file is damaged: its rows do not convert");
    return interlaced ? DecodeWholePng(reader, height, passes, why) : 1;
}

// Each format's own state behind the table's opaque pointer.
static PngReader* PngOf(ImageReader* reader) { return reinterpret_cast<PngReader*>(reader); }

static void ClosePngReader(ImageReader* opened)
{
    PngReader* reader = PngOf(opened);
    if (!reader) return;
    if (reader->png) png_destroy_read_struct(&reader->png, reader->info ? &reader->info : nullptr, nullptr);
    free(reader->image);
    free(reader);
}

static int OpenPngReader(ImageInput* input, ImageReading* reading, ImageReader** opened, ImageHeader* header,
                         char (&why)[kReasonSize])
{
    *opened = nullptr;
    PngReader* reader = static_cast<PngReader*>(calloc(1, sizeof(PngReader)));
    if (!reader) {
        SetReason(why, "not enough memory");
        return 0;
    }
    reader->input = input;
    reader->reading = reading;
    reader->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, reader, KeepPngError, NotePngWarning);
    reader->info = reader->png ? png_create_info_struct(reader->png) : nullptr;
    if (!reader->info) SetReason(why, "not enough memory");
    else if (StartPngReader(reader, header, why)) {
        *opened = reinterpret_cast<ImageReader*>(reader);
        return 1;
    }
    ClosePngReader(reinterpret_cast<ImageReader*>(reader));
    return 0;
}

static int ReadPngRow(ImageReader* opened, int32_t row, uint8_t* samples, char (&why)[kReasonSize])
{
    PngReader* reader = PngOf(opened);
    if (reader->image) {
        memcpy(samples, reader->image + reader->row_bytes * static_cast<size_t>(row), reader->row_bytes);
        return 1;
    }
    if (setjmp(png_jmpbuf(reader->png))) return PngFailure(*reader, why);
    png_read_row(reader->png, samples, nullptr);
    // After the last row the rest of the file is read up to its end marker.
    if (row + 1 == reader->height) png_read_end(reader->png, nullptr);
    return 1;
}

const ImageReaderOps kPngReader = {OpenPngReader, ReadPngRow, ClosePngReader, nullptr};

// --- Writing ---------------------------------------------------------------

struct PngFile {
    PngWriter* png;
    ImageMetadata* metadata;
    int texts_written;  // of metadata's texts; those after come at the finish
};

static PngFile* PngFileOf(ImageWriter* writer) { return reinterpret_cast<PngFile*>(writer); }

static int WritePngData(PngWriter* png, const char (&type)[5], const std::vector<uint8_t>& data)
{
    return WritePngChunk(png, type, data.data(), static_cast<uint32_t>(data.size()));
}

// The texts from the first not written yet on.
static int WritePngTexts(PngFile* writer)
{
    std::vector<uint8_t> data;
    for (; writer->texts_written < writer->metadata->text_count; ++writer->texts_written)
        if (!MakePngTextChunk(writer->metadata->texts[writer->texts_written], &data) ||
            !WritePngData(writer->png, "iTXt", data))
            return 0;
    return 1;
}

// The metadata chunks before the image data: the profile (or sRGB, which a
// profile excludes), the gamma and chromaticities, EXIF, XMP, the texts.
static int WritePngMetadata(PngFile* writer, PixelFormat pixels)
{
    ImageMetadata& metadata = *writer->metadata;
    if (metadata.icc.bytes && !IccFitsPixels(metadata.icc, pixels)) {
        NoteLeftOut(&metadata, "the colour profile left out: it does not describe %s pixels",
                    IsGrey(pixels) ? "grey" : "colour");
        DropMetadataBlock(&metadata, &metadata.icc);
    }
    PngWriter* png = writer->png;
    std::vector<uint8_t> data;
    auto put32 = [&](uint32_t value) {
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(value >> (24 - 8 * i)));
    };
    if (metadata.icc.bytes) {
        if (!MakePngIccpChunk(metadata.icc, metadata.icc_name, &data) || !WritePngData(png, "iCCP", data)) return 0;
    } else if (metadata.has_srgb) {
        data.assign(1, metadata.srgb_intent);
        if (!WritePngData(png, "sRGB", data)) return 0;
    }
    data.clear();
    if (metadata.has_gamma) {
        put32(metadata.gamma);
        if (!WritePngData(png, "gAMA", data)) return 0;
    }
    data.clear();
    if (metadata.has_chromaticities) {
        for (uint32_t value : metadata.chromaticities) put32(value);
        if (!WritePngData(png, "cHRM", data)) return 0;
    }
    if (metadata.exif.bytes && metadata.exif.size <= UINT32_MAX &&
        !WritePngChunk(png, "eXIf", metadata.exif.bytes, static_cast<uint32_t>(metadata.exif.size)))
        return 0;
    if (metadata.xmp.bytes && (!MakePngXmpChunk(metadata.xmp, &data) || !WritePngData(png, "iTXt", data))) return 0;
    return WritePngTexts(writer);
}

static int BeginPng(const ImageSink& sink, const ImageHeader& header, const ImageWriteSettings& settings,
                    ImageMetadata* metadata, ImageWriter** begun, char (&why)[kReasonSize])
{
    *begun = nullptr;
    PngFile* writer = static_cast<PngFile*>(calloc(1, sizeof(PngFile)));
    if (!writer) {
        SetReason(why, "not enough memory");
        return 0;
    }
    *begun = reinterpret_cast<ImageWriter*>(writer);
    PngWriteOptions options;
    options.threads = settings.threads;
    options.pool = settings.pool;
    options.dpi_x = header.dpi_x;
    options.dpi_y = header.dpi_y;
    options.channels = header.pixels.channels;
    options.bits = header.pixels.bits;
    if (!BeginPngWrite(header.width, header.height, options, sink.append, sink.context, &writer->png))
        return SetReason(why, "the picture is too large for the PNG writer, or memory ran out");
    writer->metadata = metadata;
    if (metadata && !WritePngMetadata(writer, header.pixels)) return SetReason(why, "the metadata could not be written");
    return 1;
}

static int WritePng(ImageWriter* writer, const uint8_t* samples, char (&why)[kReasonSize])
{
    if (WritePngRow(PngFileOf(writer)->png, samples)) return 1;
    SetReason(why, "the PNG compressor failed (out of memory)");
    return 0;
}

static int FinishPng(ImageWriter* begun, char (&why)[kReasonSize])
{
    PngFile* writer = PngFileOf(begun);
    // Texts the input gave after its image data follow the image data here.
    int late = writer->metadata && writer->texts_written < writer->metadata->text_count;
    if (late && (!FlushPngImage(writer->png) || !WritePngTexts(writer)))
        return SetReason(why, "the texts after the image could not be written");
    if (FinishPngWrite(writer->png)) return 1;
    SetReason(why, "the PNG compressor failed (out of memory)");
    return 0;
}

static void EndPng(ImageWriter* begun)
{
    PngFile* writer = PngFileOf(begun);
    if (!writer) return;
    if (writer->png) EndPngWrite(writer->png);
    free(writer);
}

const ImageWriterOps kPngWriter = {BeginPng, WritePng, FinishPng, EndPng, nullptr};

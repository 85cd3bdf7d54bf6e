// Reading PNG files row by row through libpng, whose transformations turn
// every colour type and bit depth into 8-bit BGR: palettes and low depths
// expanded, 16-bit samples cut to their high byte, grey spread to three
// channels, alpha and transparency dropped.
//
// libpng reports a fatal error by calling the error function, which must not
// return: it jumps back to the setjmp of the function that called into the
// library. Only plain structs live in these functions, so the jump skips no
// destructor; whatever must survive it lives in the reader.
#include "host/codecs/codec_parts.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

struct PngReader {
    FILE* file;
    png_structp png;
    png_infop info;
    char message[kNativeReasonSize];  // libpng's text for the error that ended a call
    size_t row_bytes;                 // 3 × width
    uint8_t* image;                   // an interlaced file's rows, decoded whole at open; else null
};

static void KeepPngError(png_structp png, png_const_charp message)
{
    PngReader* reader = static_cast<PngReader*>(png_get_error_ptr(png));
    snprintf(reader->message, sizeof reader->message, "%s", message);
    LowerFirstLetter(reader->message);
    png_longjmp(png, 1);
}

static void DropPngWarning(png_structp, png_const_charp) {}

// The reason for a call that ended in libpng's error function: a file that
// ended early is named as such, whatever libpng then said.
static int PngFailure(const PngReader& reader, NativeReason* reason)
{
    if (feof(reader.file)) return SetReason(reason, "the file is cut short");
    if (ferror(reader.file)) return SetReason(reason, "the file could not be read");
    if (strcmp(reader.message, "out of memory") == 0) return SetReason(reason, "not enough memory");
    return SetReason(reason, "the file is damaged: %s", reader.message);
}

// Decodes an interlaced image whole: its rows come in seven passes over the
// picture, so no row is complete before the last pass.
static int DecodeWholePng(PngReader* reader, uint32_t height, int passes, NativeReason* reason)
{
    reader->image = static_cast<uint8_t*>(
        height <= SIZE_MAX / reader->row_bytes ? malloc(reader->row_bytes * height) : nullptr);
    if (!reader->image) return SetReason(reason, "not enough memory for the interlaced image");
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < height; ++y) png_read_row(reader->png, reader->image + reader->row_bytes * y, nullptr);
    png_read_end(reader->png, nullptr);
    return 1;
}

static int StartPngReader(PngReader* reader, NativeInput* input, NativeReason* reason)
{
    png_structp png = reader->png;
    png_infop info = reader->info;
    if (setjmp(png_jmpbuf(png))) return PngFailure(*reader, reason);
    png_init_io(png, reader->file);
    // libpng's own limit is a million pixels a side; the host's is its 32-bit sizes.
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    // The chunk checksums guard every byte of the compressed data already.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    if (!CheckImageSize(width, height, reason)) return 0;
    input->width = static_cast<int32_t>(width);
    input->height = static_cast<int32_t>(height);
    reader->row_bytes = size_t{3} * width;
    input->dpi_x = kDefaultDpi;
    input->dpi_y = kDefaultDpi;
    png_uint_32 per_unit_x = 0;
    png_uint_32 per_unit_y = 0;
    int unit = PNG_RESOLUTION_UNKNOWN;
    if (png_get_pHYs(png, info, &per_unit_x, &per_unit_y, &unit) && unit == PNG_RESOLUTION_METER) {
        input->dpi_x = UsableDpi(DpiFromPerMetre(per_unit_x));
        input->dpi_y = UsableDpi(DpiFromPerMetre(per_unit_y));
    }
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    int interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    int passes = interlaced ? png_set_interlace_handling(png) : 1;
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != reader->row_bytes)
        return SetReason(reason, "the file is damaged: its rows do not convert to 24-bit colour");
    return interlaced ? DecodeWholePng(reader, height, passes, reason) : 1;
}

int OpenPngInput(const char* path, NativeInput* input, NativeReason* reason)
{
    PngReader* reader = static_cast<PngReader*>(calloc(1, sizeof(PngReader)));
    if (!reader) return SetReason(reason, "not enough memory");
    input->png = reader;
    if (OpenFileForReading(path, &reader->file, reason)) {
        reader->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, reader, KeepPngError, DropPngWarning);
        reader->info = reader->png ? png_create_info_struct(reader->png) : nullptr;
        if (!reader->info) SetReason(reason, "not enough memory");
        else if (StartPngReader(reader, input, reason)) return 1;
    }
    ClosePngInput(input);
    return 0;
}

int ReadPngRow(NativeInput* input, uint8_t* row, NativeReason* reason)
{
    PngReader* reader = input->png;
    if (reader->image) {
        memcpy(row, reader->image + reader->row_bytes * static_cast<size_t>(input->rows_read), reader->row_bytes);
        return 1;
    }
    if (setjmp(png_jmpbuf(reader->png))) return PngFailure(*reader, reason);
    png_read_row(reader->png, row, nullptr);
    // After the last row the rest of the file is read up to its end marker.
    if (input->rows_read + 1 == input->height) png_read_end(reader->png, nullptr);
    return 1;
}

void ClosePngInput(NativeInput* input)
{
    PngReader* reader = input->png;
    if (!reader) return;
    if (reader->png) png_destroy_read_struct(&reader->png, reader->info ? &reader->info : nullptr, nullptr);
    if (reader->file) fclose(reader->file);
    free(reader->image);
    free(reader);
    input->png = nullptr;
}

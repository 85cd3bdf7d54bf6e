// Reading PNG files row by row through libspng, which converts every colour
// type and bit depth to 8-bit RGB (alpha and transparency dropped, 16-bit
// samples cut to their high byte); the rows are then turned into BGR.
#include "host/posix/codec_parts.h"

#include <spng.h>

#include <cstdlib>
#include <cstring>

struct PngReader {
    FILE* file;
    spng_ctx* context;
    size_t row_bytes;  // 3 × width
    uint8_t* image;    // an interlaced file's rows, decoded whole at open; else null
};

static int PngFailure(int error, NativeReason* reason)
{
    switch (error) {
    case SPNG_ESIGNATURE: return SetReason(reason, "not a PNG file");
    case SPNG_EMEM: return SetReason(reason, "not enough memory");
    case SPNG_IO_ERROR: return SetReason(reason, "the file could not be read");
    case SPNG_IO_EOF:
    case SPNG_EOF: return SetReason(reason, "the file is cut short");
    default: return SetReason(reason, "the file is damaged: %s", spng_strerror(error));
    }
}

// Reads the chunks after the image data up to the end marker, so that a file
// cut short there is not taken for a whole one. libspng reads exactly what
// it needs and takes an end marker whose checksum is cut off; the file then
// shows its end as reached.
static int CheckPngEnd(PngReader* reader, NativeReason* reason)
{
    int error = spng_decode_chunks(reader->context);
    if (error) return PngFailure(error, reason);
    if (feof(reader->file)) return SetReason(reason, "the file is cut short");
    return 1;
}

// Decodes an interlaced image whole: its rows come in seven passes over the
// picture, so no row is complete before the last pass.
static int DecodeWholePng(PngReader* reader, NativeReason* reason)
{
    size_t size = 0;
    int error = spng_decoded_image_size(reader->context, SPNG_FMT_RGB8, &size);
    if (error) return PngFailure(error, reason);
    reader->image = static_cast<uint8_t*>(malloc(size));
    if (!reader->image) return SetReason(reason, "not enough memory for the interlaced image");
    error = spng_decode_image(reader->context, reader->image, size, SPNG_FMT_RGB8, 0);
    if (error) return PngFailure(error, reason);
    return CheckPngEnd(reader, reason);
}

static int StartPngReader(const char* path, PngReader* reader, NativeInput* input, NativeReason* reason)
{
    if (!OpenFileForReading(path, &reader->file, reason)) return 0;
    reader->context = spng_ctx_new(0);
    if (!reader->context) return SetReason(reason, "not enough memory");
    int error = spng_set_png_file(reader->context, reader->file);
    spng_ihdr header = {};
    if (!error) error = spng_get_ihdr(reader->context, &header);
    if (error) return PngFailure(error, reason);
    if (!CheckImageSize(header.width, header.height, reason)) return 0;
    input->width = static_cast<int32_t>(header.width);
    input->height = static_cast<int32_t>(header.height);
    reader->row_bytes = size_t{3} * header.width;
    input->dpi_x = kDefaultDpi;
    input->dpi_y = kDefaultDpi;
    spng_phys phys = {};
    error = spng_get_phys(reader->context, &phys);
    if (error == 0 && phys.unit_specifier == 1) {
        input->dpi_x = UsableDpi(DpiFromPerMetre(phys.ppu_x));
        input->dpi_y = UsableDpi(DpiFromPerMetre(phys.ppu_y));
    } else if (error != SPNG_ECHUNKAVAIL && error != 0) {
        return PngFailure(error, reason);
    }
    if (header.interlace_method != SPNG_INTERLACE_NONE) return DecodeWholePng(reader, reason);
    error = spng_decode_image(reader->context, nullptr, 0, SPNG_FMT_RGB8, SPNG_DECODE_PROGRESSIVE);
    return error == 0 ? 1 : PngFailure(error, reason);
}

int OpenPngInput(const char* path, NativeInput* input, NativeReason* reason)
{
    PngReader* reader = static_cast<PngReader*>(calloc(1, sizeof(PngReader)));
    if (!reader) return SetReason(reason, "not enough memory");
    input->png = reader;
    if (StartPngReader(path, reader, input, reason)) return 1;
    ClosePngInput(input);
    return 0;
}

int ReadPngRow(NativeInput* input, uint8_t* row, NativeReason* reason)
{
    PngReader* reader = input->png;
    size_t width = static_cast<size_t>(input->width);
    if (reader->image) {
        memcpy(row, reader->image + reader->row_bytes * static_cast<size_t>(input->rows_read),
               reader->row_bytes);
    } else {
        // The last row answers SPNG_EOI: the image data are complete.
        int error = spng_decode_row(reader->context, row, reader->row_bytes);
        if (error != 0 && error != SPNG_EOI) return PngFailure(error, reason);
        if (input->rows_read + 1 == input->height && !CheckPngEnd(reader, reason)) return 0;
    }
    SwapRedAndBlue(row, width);
    return 1;
}

void ClosePngInput(NativeInput* input)
{
    PngReader* reader = input->png;
    if (!reader) return;
    if (reader->context) spng_ctx_free(reader->context);
    if (reader->file) fclose(reader->file);
    free(reader->image);
    free(reader);
    input->png = nullptr;
}

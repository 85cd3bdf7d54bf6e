// Reading and writing JPEG files row by row through libjpeg-turbo.
//
// libjpeg reports a fatal error by calling error_exit, which must not return:
// it jumps back to the setjmp of the function that called into the library.
// Only plain structs live in these functions, so the jump skips no
// destructor; whatever must survive the jump lives in the reader or writer.
#include "host/codecs/codec_parts.h"

#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

// The error manager comes first, so that libjpeg's pointer to it is a
// pointer to the whole trap.
struct JpegErrorTrap {
    jpeg_error_mgr manager;
    jmp_buf jump;
    int data_missing;  // the decoder ran out of data and made up the rest
    char message[JMSG_LENGTH_MAX];
};

static void RecordJpegMessage(j_common_ptr common)
{
    JpegErrorTrap* trap = reinterpret_cast<JpegErrorTrap*>(common->err);
    common->err->format_message(common, trap->message);
    LowerFirstLetter(trap->message);
}

[[noreturn]] static void JumpOnJpegError(j_common_ptr common)
{
    RecordJpegMessage(common);
    longjmp(reinterpret_cast<JpegErrorTrap*>(common->err)->jump, 1);
}

// Warnings go nowhere, except those that say the data ended early: the
// decoder then fills the rest of the image with grey and carries on, which
// must not pass for a whole image.
static void NoteJpegWarning(j_common_ptr common, int level)
{
    if (level >= 0) return;
    int code = common->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) {
        JpegErrorTrap* trap = reinterpret_cast<JpegErrorTrap*>(common->err);
        if (!trap->data_missing) RecordJpegMessage(common);
        trap->data_missing = 1;
    }
}

static void SilentOutput(j_common_ptr) {}

static jpeg_error_mgr* PrepareJpegTrap(JpegErrorTrap* trap)
{
    jpeg_std_error(&trap->manager);
    trap->manager.error_exit = JumpOnJpegError;
    trap->manager.emit_message = NoteJpegWarning;
    trap->manager.output_message = SilentOutput;
    trap->data_missing = 0;
    trap->message[0] = '\0';
    return &trap->manager;
}

// The reason for a failed read: a file that ended early is named as such,
// whatever error the made-up end then caused.
static int JpegReadFailure(const JpegErrorTrap& trap, NativeReason* reason)
{
    if (trap.data_missing) return SetReason(reason, "the file is cut short");
    switch (trap.manager.msg_code) {
    case JERR_NO_SOI: return SetReason(reason, "not a JPEG file");
    case JERR_OUT_OF_MEMORY: return SetReason(reason, "not enough memory");
    case JERR_BAD_PRECISION:  // 12-bit samples
    case JERR_CONVERSION_NOTIMPL: return SetReason(reason, "this kind of JPEG is not supported: %s", trap.message);
    default: return SetReason(reason, "the file is damaged: %s", trap.message);
    }
}

// --- Reading ---------------------------------------------------------------

struct JpegReader {
    jpeg_decompress_struct decoder;
    JpegErrorTrap trap;
    FILE* file;
    int decoder_made;
    uint8_t* cmyk_row;  // 4 × width: CMYK files are converted here
};

// CMYK files as Adobe's programs write them (and as libjpeg-turbo and
// ImageMagick read every CMYK file) store inverted ink: 255 means no ink. A channel is then the product
// of its inverted ink and the inverted black, rounded: 0..65025 / 255.
static void CmykToBgr(const uint8_t* cmyk, uint8_t* bgr, size_t pixels)
{
    for (size_t x = 0; x < pixels; ++x, cmyk += 4, bgr += 3) {
        unsigned black = cmyk[3];
        bgr[0] = static_cast<uint8_t>((cmyk[2] * black + 127) / 255);
        bgr[1] = static_cast<uint8_t>((cmyk[1] * black + 127) / 255);
        bgr[2] = static_cast<uint8_t>((cmyk[0] * black + 127) / 255);
    }
}

static double JpegDpi(unsigned unit, unsigned density)
{
    switch (unit) {
    case 1: return UsableDpi(density);
    case 2: return UsableDpi(DpiFromPerCentimetre(density));
    default: return kDefaultDpi;  // an aspect ratio only
    }
}

static int StartJpegReader(const char* path, JpegReader* reader, NativeInput* input,
                           NativeReason* reason)
{
    if (!OpenFileForReading(path, &reader->file, reason)) return 0;
    reader->decoder.err = PrepareJpegTrap(&reader->trap);
    if (setjmp(reader->trap.jump)) return JpegReadFailure(reader->trap, reason);
    jpeg_create_decompress(&reader->decoder);
    reader->decoder_made = 1;
    jpeg_stdio_src(&reader->decoder, reader->file);
    jpeg_read_header(&reader->decoder, TRUE);
    if (reader->trap.data_missing) return JpegReadFailure(reader->trap, reason);
    jpeg_decompress_struct& decoder = reader->decoder;
    if (!CheckImageSize(decoder.image_width, decoder.image_height, reason)) return 0;
    int cmyk = decoder.jpeg_color_space == JCS_CMYK || decoder.jpeg_color_space == JCS_YCCK;
    decoder.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_start_decompress(&decoder);
    if (reader->trap.data_missing) return JpegReadFailure(reader->trap, reason);
    if (cmyk) {
        reader->cmyk_row = static_cast<uint8_t*>(malloc(size_t{4} * decoder.output_width));
        if (!reader->cmyk_row) return SetReason(reason, "not enough memory");
    }
    input->width = static_cast<int32_t>(decoder.output_width);
    input->height = static_cast<int32_t>(decoder.output_height);
    input->dpi_x = decoder.saw_JFIF_marker ? JpegDpi(decoder.density_unit, decoder.X_density) : kDefaultDpi;
    input->dpi_y = decoder.saw_JFIF_marker ? JpegDpi(decoder.density_unit, decoder.Y_density) : kDefaultDpi;
    return 1;
}

int OpenJpegInput(const char* path, NativeInput* input, NativeReason* reason)
{
    JpegReader* reader = static_cast<JpegReader*>(calloc(1, sizeof(JpegReader)));
    if (!reader) return SetReason(reason, "not enough memory");
    input->jpeg = reader;
    if (StartJpegReader(path, reader, input, reason)) return 1;
    CloseJpegInput(input);
    return 0;
}

int ReadJpegRow(NativeInput* input, uint8_t* row, NativeReason* reason)
{
    JpegReader* reader = input->jpeg;
    if (setjmp(reader->trap.jump)) return JpegReadFailure(reader->trap, reason);
    JSAMPROW target = reader->cmyk_row ? reader->cmyk_row : row;
    if (jpeg_read_scanlines(&reader->decoder, &target, 1) != 1)
        return SetReason(reason, "the file is cut short");
    if (reader->trap.data_missing) return JpegReadFailure(reader->trap, reason);
    if (reader->cmyk_row) CmykToBgr(reader->cmyk_row, row, static_cast<size_t>(input->width));
    // After the last row the decoder reads on to the end marker.
    if (input->rows_read + 1 == input->height) {
        jpeg_finish_decompress(&reader->decoder);
        if (reader->trap.data_missing) return JpegReadFailure(reader->trap, reason);
    }
    return 1;
}

void CloseJpegInput(NativeInput* input)
{
    JpegReader* reader = input->jpeg;
    if (!reader) return;
    if (reader->decoder_made) jpeg_destroy_decompress(&reader->decoder);
    if (reader->file) fclose(reader->file);
    free(reader->cmyk_row);
    free(reader);
    input->jpeg = nullptr;
}

// --- Writing ---------------------------------------------------------------

// The Windows host writes JPEG through WIC with its defaults: quality 0.9
// and 4:2:0 chroma subsampling (libjpeg's default).
constexpr int kJpegQuality = 90;
constexpr size_t kJpegBufferBytes = size_t{1} << 16;

// A destination that writes through stdio and, when a write fails, keeps the
// error and drops the rest, instead of leaving libjpeg by a jump.
struct JpegDestination {
    jpeg_destination_mgr manager;
    FILE* file;
    int write_error;  // errno of the first failed write; 0 while all went well
    JOCTET buffer[kJpegBufferBytes];
};

struct JpegWriter {
    jpeg_compress_struct encoder;
    JpegErrorTrap trap;
    JpegDestination destination;
    int encoder_made;
};

static void WriteJpegBytes(JpegDestination* destination, size_t count)
{
    if (count > 0 && !destination->write_error &&
        fwrite(destination->buffer, 1, count, destination->file) != count)
        destination->write_error = errno ? errno : EIO;
    destination->manager.next_output_byte = destination->buffer;
    destination->manager.free_in_buffer = kJpegBufferBytes;
}

static void StartJpegDestination(j_compress_ptr encoder)
{
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(encoder->dest);
    destination->manager.next_output_byte = destination->buffer;
    destination->manager.free_in_buffer = kJpegBufferBytes;
}

static boolean EmptyJpegBuffer(j_compress_ptr encoder)
{
    WriteJpegBytes(reinterpret_cast<JpegDestination*>(encoder->dest), kJpegBufferBytes);
    return TRUE;
}

static void EndJpegDestination(j_compress_ptr encoder)
{
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(encoder->dest);
    WriteJpegBytes(destination, kJpegBufferBytes - destination->manager.free_in_buffer);
}

// A resolution for the JFIF header: whole dots per inch, 1 … 65535.
static UINT16 JfifDensity(double dpi)
{
    double rounded = dpi + 0.5;
    if (rounded < 1.0) return 1;
    if (rounded > 65535.0) return 65535;
    return static_cast<UINT16>(rounded);
}

static void CloseJpegWriter(NativeOutput* output)
{
    JpegWriter* writer = output->jpeg;
    if (!writer) return;
    if (writer->encoder_made) jpeg_destroy_compress(&writer->encoder);
    if (writer->destination.file) fclose(writer->destination.file);
    free(writer);
    output->jpeg = nullptr;
}

static int JpegWriteFailure(JpegWriter* writer, NativeReason* reason)
{
    if (writer->destination.write_error)
        return SetReason(reason, "%s", DescribeWriteErrno(writer->destination.write_error));
    if (writer->trap.manager.msg_code == JERR_OUT_OF_MEMORY) return SetReason(reason, "not enough memory");
    return SetReason(reason, "the JPEG encoder failed: %s", writer->trap.message);
}

static int StartJpegWriter(const char* path, double dpi_x, double dpi_y, JpegWriter* writer,
                           const NativeOutput& output, NativeReason* reason)
{
    if (output.width > JPEG_MAX_DIMENSION || output.height > JPEG_MAX_DIMENSION)
        return SetReason(reason, "JPEG files hold at most %ld pixels a side", JPEG_MAX_DIMENSION);
    if (!OpenFileForWriting(path, &writer->destination.file, reason)) return 0;
    writer->encoder.err = PrepareJpegTrap(&writer->trap);
    if (setjmp(writer->trap.jump)) return JpegWriteFailure(writer, reason);
    jpeg_compress_struct& encoder = writer->encoder;
    jpeg_create_compress(&encoder);
    writer->encoder_made = 1;
    writer->destination.manager.init_destination = StartJpegDestination;
    writer->destination.manager.empty_output_buffer = EmptyJpegBuffer;
    writer->destination.manager.term_destination = EndJpegDestination;
    encoder.dest = &writer->destination.manager;
    encoder.image_width = static_cast<JDIMENSION>(output.width);
    encoder.image_height = static_cast<JDIMENSION>(output.height);
    encoder.input_components = 3;
    encoder.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&encoder);
    jpeg_set_quality(&encoder, kJpegQuality, TRUE);
    encoder.write_JFIF_header = TRUE;
    encoder.density_unit = 1;
    encoder.X_density = JfifDensity(dpi_x);
    encoder.Y_density = JfifDensity(dpi_y);
    jpeg_start_compress(&encoder, TRUE);
    if (writer->destination.write_error) return JpegWriteFailure(writer, reason);
    return 1;
}

int BeginJpegOutput(const char* path, double dpi_x, double dpi_y, NativeOutput* output,
                    NativeReason* reason)
{
    JpegWriter* writer = static_cast<JpegWriter*>(calloc(1, sizeof(JpegWriter)));
    if (!writer) return SetReason(reason, "not enough memory");
    output->jpeg = writer;
    if (StartJpegWriter(path, dpi_x, dpi_y, writer, *output, reason)) return 1;
    CloseJpegWriter(output);
    return 0;
}

int WriteJpegRow(NativeOutput* output, const uint8_t* row, NativeReason* reason)
{
    JpegWriter* writer = output->jpeg;
    if (setjmp(writer->trap.jump)) return JpegWriteFailure(writer, reason);
    // libjpeg only reads the row, though its type does not say so.
    JSAMPROW source = const_cast<JSAMPROW>(row);
    jpeg_write_scanlines(&writer->encoder, &source, 1);
    if (writer->destination.write_error) return JpegWriteFailure(writer, reason);
    return 1;
}

static int EndJpegWriter(JpegWriter* writer, NativeReason* reason)
{
    if (setjmp(writer->trap.jump)) return JpegWriteFailure(writer, reason);
    jpeg_finish_compress(&writer->encoder);
    if (writer->destination.write_error) return JpegWriteFailure(writer, reason);
    FILE* file = writer->destination.file;
    writer->destination.file = nullptr;
    return CloseWrittenFile(file, reason);
}

int FinishJpegOutput(NativeOutput* output, NativeReason* reason)
{
    int ok = EndJpegWriter(output->jpeg, reason);
    CloseJpegWriter(output);
    return ok;
}

void AbandonJpegOutput(NativeOutput* output)
{
    CloseJpegWriter(output);
}

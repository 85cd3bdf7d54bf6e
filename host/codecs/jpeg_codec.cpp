// JPEG: read row by row through libjpeg-turbo (jpeg_trap.h tells how its
// errors come back).
#include "host/codecs/format_codecs.h"
#include "host/codecs/jpeg_trap.h"

#include "host/codecs/exif.h"
#include "host/codecs/metadata_chunks.h"

#include <climits>
#include <csetjmp>
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

void RecordJpegMessage(j_common_ptr common)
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

// Warnings (level -1) say the data is corrupt and the decoder went on past
// it. Where the file ended, the decoder fills the rest of the image with grey,
// which must not pass for a whole image: the file is cut short. Elsewhere the
// damage is told to the reading, which passes over it or, when strict,
// refuses the file.
static void NoteJpegWarning(j_common_ptr common, int level)
{
    if (level >= 0) return;
    JpegErrorTrap* trap = reinterpret_cast<JpegErrorTrap*>(common->err);
    int code = common->err->msg_code;
    int ended = trap->source_ended && *trap->source_ended;
    if (code == JWRN_JPEG_EOF || (code == JWRN_HIT_MARKER && ended)) {
        if (!trap->data_missing) RecordJpegMessage(common);
        trap->data_missing = 1;
        return;
    }
    if (!trap->reading) return;
    char text[JMSG_LENGTH_MAX];
    common->err->format_message(common, text);
    LowerFirstLetter(text);
    char refusal[kReasonSize];
    if (PassOverDamage(trap->reading, refusal, "%s", text)) return;
    snprintf(trap->message, sizeof trap->message, "%s", refusal);
    trap->refused = 1;
    longjmp(trap->jump, 1);
}

static void SilentOutput(j_common_ptr) {}

jpeg_error_mgr* PrepareJpegTrap(JpegErrorTrap* trap)
{
    jpeg_std_error(&trap->manager);
    trap->manager.error_exit = JumpOnJpegError;
    trap->manager.emit_message = NoteJpegWarning;
    trap->manager.output_message = SilentOutput;
    trap->data_missing = 0;
    trap->refused = 0;
    trap->message[0] = '\0';
    return &trap->manager;
}

// The reason for a failed read: a file that ended early is named as such,
// whatever error the made-up end then caused.
static int JpegReadFailure(const JpegErrorTrap& trap, char (&why)[kReasonSize])
{
    if (trap.refused) SetReason(why, "%s", trap.message);
    else if (trap.data_missing) SetReason(why, "the file is cut short");
    else if (trap.manager.msg_code == JERR_OUT_OF_MEMORY) SetReason(why, "not enough memory");
    // 12-bit samples, and colour spaces libjpeg does not convert.
    else if (trap.manager.msg_code == JERR_BAD_PRECISION || trap.manager.msg_code == JERR_CONVERSION_NOTIMPL)
        SetReason(why, "this kind of JPEG is not supported: %s", trap.message);
    else SetReason(why, "the file is damaged: %s", trap.message);
    return 0;
}

// --- Reading ---------------------------------------------------------------

constexpr size_t kJpegSourceBytes = size_t{1} << 16;

// A source that reads the input in pieces and, at its end, makes up an end
// marker with the warning libjpeg's own file source gives, so that a file
// cut short is told as such (NoteJpegWarning). A stream's bytes read ahead
// to weigh its claim (HoldJpegStreamAhead) are given before the rest.
struct JpegSource {
    jpeg_source_mgr manager;
    ImageInput* input;
    int ended;  // the file's end was reached and the end marker made up
    int input_ended;  // the input gave its last byte
    int input_failed;
    char input_why[kReasonSize];
    JOCTET* held;  // a stream's bytes read ahead, given once
    size_t held_bytes;
    int held_given;
    JOCTET buffer[kJpegSourceBytes];
};

struct JpegReader {
    jpeg_decompress_struct decoder;
    JpegErrorTrap trap;
    JpegSource source;
    int decoder_made;
    int32_t height;
    uint8_t* cmyk_row;  // 4 × width: CMYK files are converted here
};

static JpegReader* JpegOf(ImageReader* reader) { return reinterpret_cast<JpegReader*>(reader); }

static void StartJpegSource(j_decompress_ptr) {}

static boolean FillJpegSource(j_decompress_ptr decoder)
{
    static const JOCTET kEndMarker[2] = {0xFF, JPEG_EOI};
    JpegSource* source = reinterpret_cast<JpegSource*>(decoder->src);
    if (source->held_bytes > 0 && !source->held_given) {
        source->held_given = 1;
        source->manager.next_input_byte = source->held;
        source->manager.bytes_in_buffer = source->held_bytes;
        return TRUE;
    }
    // libjpeg asks again only once it has taken every byte given.
    free(source->held);
    source->held = nullptr;
    size_t got = 0;
    if (!source->input_failed && !source->input_ended &&
        !ReadImageInput(source->input, source->buffer, kJpegSourceBytes, &got, source->input_why))
        source->input_failed = 1;
    if (got == 0) {
        source->input_ended = 1;
        source->ended = 1;
        WARNMS(decoder, JWRN_JPEG_EOF);
        source->manager.next_input_byte = kEndMarker;
        source->manager.bytes_in_buffer = sizeof kEndMarker;
        return TRUE;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = got;
    return TRUE;
}

static void SkipJpegSource(j_decompress_ptr decoder, long count)
{
    jpeg_source_mgr* manager = decoder->src;
    while (count > 0) {
        if (manager->bytes_in_buffer == 0) manager->fill_input_buffer(decoder);
        size_t step = static_cast<size_t>(count) < manager->bytes_in_buffer ? static_cast<size_t>(count)
                                                                            : manager->bytes_in_buffer;
        manager->next_input_byte += step;
        manager->bytes_in_buffer -= step;
        count -= static_cast<long>(step);
    }
}

static void EndJpegSource(j_decompress_ptr) {}

static int JpegInputFailure(const JpegReader& reader, char (&why)[kReasonSize])
{
    if (reader.source.input_failed) {
        SetReason(why, "the file could not be read: %s", reader.source.input_why);
        return 0;
    }
    return JpegReadFailure(reader.trap, why);
}

// CMYK files as Adobe's programs write them (and as libjpeg-turbo and
// ImageMagick read every CMYK file) store inverted ink: 255 means no ink. A
// channel is then the product of its inverted ink and the inverted black,
// rounded: 0..65025 / 255.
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
    case 2: return DpiFromPerCentimetre(density);
    default: return 0.0;  // an aspect ratio only
    }
}

// The luminance quantization table of the JPEG standard (Annex K), in the
// natural order libjpeg keeps tables in; libjpeg scales it by the quality.
static const unsigned kStandardLuminance[DCTSIZE2] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

// The quality whose scaled standard table is nearest the file's luminance
// table: exact for files libjpeg wrote, the nearest match for others; 0 when
// the file has no first table.
static int EstimateJpegQuality(const jpeg_decompress_struct& decoder)
{
    const JQUANT_TBL* table = decoder.quant_tbl_ptrs[0];
    if (!table) return 0;
    int best = 0;
    unsigned long best_distance = ~0ul;
    for (int quality = 1; quality <= 100; ++quality) {
        // libjpeg's scaling (jcparam.c): percentages, then clamped to 1 … 255.
        long scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
        unsigned long distance = 0;
        for (int i = 0; i < DCTSIZE2; ++i) {
            long value = (static_cast<long>(kStandardLuminance[i]) * scale + 50) / 100;
            value = value < 1 ? 1 : value > 255 ? 255 : value;
            long difference = value - static_cast<long>(table->quantval[i]);
            distance += static_cast<unsigned long>(difference < 0 ? -difference : difference);
        }
        if (distance < best_distance) {
            best_distance = distance;
            best = quality;
        }
    }
    return best;
}

// Every block's DC coefficient takes at least one bit of Huffman-coded data,
// so the blocks the frame claims bound the bytes it needs. (Arithmetic
// coding can go below a bit a symbol: no bound is drawn there.)
static uint64_t JpegBlocks(const jpeg_decompress_struct& decoder)
{
    uint64_t blocks = 0;
    for (int c = 0; c < decoder.num_components; ++c)
        blocks += uint64_t{decoder.comp_info[c].width_in_blocks} * decoder.comp_info[c].height_in_blocks;
    return blocks;
}

// A stream tells its size only at its end, and a decoder that meets the end
// early makes up the rest of the picture: so its bytes are read ahead, before
// decoding, until they reach `least` or the stream ends. `least` is a bit a
// block, a 512th of a byte a pixel and channel: 25 MiB for the largest JPEG.
static int HoldJpegStreamAhead(JpegSource* source, uint64_t least, char (&why)[kReasonSize])
{
    ImageInput* input = source->input;
    size_t capacity = 0;
    while (input->position < least && !source->input_ended && !source->input_failed) {
        if (source->held_bytes == capacity) {
            capacity = capacity ? 2 * capacity : kJpegSourceBytes;
            JOCTET* grown = static_cast<JOCTET*>(realloc(source->held, capacity));
            if (!grown) return SetReason(why, "not enough memory");
            source->held = grown;
        }
        size_t room = capacity - source->held_bytes;
        size_t got = 0;
        if (!ReadImageInput(input, source->held + source->held_bytes, room < kJpegSourceBytes ? room : kJpegSourceBytes,
                            &got, source->input_why))
            source->input_failed = 1;
        else if (got == 0) source->input_ended = 1;
        source->held_bytes += got;
    }
    return 1;
}

static int CheckJpegClaim(JpegReader* reader, ImageInput* input, const ImageReading& reading,
                          char (&why)[kReasonSize])
{
    const jpeg_decompress_struct& decoder = reader->decoder;
    uint64_t blocks = JpegBlocks(decoder);
    if (!decoder.arith_code && !input->mapped) {
        if (!HoldJpegStreamAhead(&reader->source, blocks / 8, why)) return 0;
        if (reader->source.input_failed) return JpegInputFailure(*reader, why);
    }
    // The file's size, or the stream's when it ended before the claim's bytes.
    int sized = input->mapped || reader->source.input_ended;
    uint64_t size = input->mapped ? input->size : input->position;
    if (sized && !decoder.arith_code && blocks / 8 > size)
        return RefuseClaim(decoder.image_width, decoder.image_height, size, why);
    // A progressive or multi-scan file keeps every coefficient (64 of 2 bytes
    // a block) until its last scan.
    if (jpeg_has_multiple_scans(const_cast<jpeg_decompress_struct*>(&decoder)) &&
        !MayHoldWhole(reading, blocks * 128, "the progressive JPEG", why))
        return 0;
    return 1;
}

// A segment's data begins with this (its NUL included), and holds more.
static int SegmentBegins(const jpeg_saved_marker_ptr marker, const char* header, size_t header_size)
{
    return marker->data_length > header_size && memcmp(marker->data, header, header_size) == 0;
}

// The metadata segments libjpeg kept while reading the header: EXIF and XMP
// (APP1), the profile's pieces (APP2), comments (COM). A CMYK picture is read
// as RGB, which its CMYK profile does not describe.
static void KeepJpegMetadata(const jpeg_decompress_struct& decoder, ImageMetadata* metadata)
{
    IccSegments icc = {};
    for (jpeg_saved_marker_ptr marker = decoder.marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && SegmentBegins(marker, kExifJpegHeader, sizeof kExifJpegHeader)) {
            MetadataBlock block = {marker->data + 6, marker->data_length - 6};
            if (metadata->exif.bytes) NoteLeftOut(metadata, "a second EXIF segment left out");
            else CollectExif(TiffBytesOfBlock(block), metadata);
        } else if (marker->marker == JPEG_APP0 + 1 && SegmentBegins(marker, kXmpJpegHeader, sizeof kXmpJpegHeader)) {
            const uint8_t* packet = marker->data + sizeof kXmpJpegHeader;
            size_t size = marker->data_length - sizeof kXmpJpegHeader;
            if (metadata->xmp.bytes) NoteLeftOut(metadata, "a second XMP packet left out");
            else if (!XmpPacketIsWhole(packet, size)) NoteLeftOut(metadata, "the XMP packet left out: it is cut short");
            else KeepMetadataBlock(metadata, &metadata->xmp, packet, size, "the XMP packet");
        } else if (marker->marker == JPEG_APP0 + 1 && SegmentBegins(marker, "http://ns.adobe.com/xmp/extension/", 35)) {
            NoteLeftOut(metadata, "the extended XMP left out (its parts are not joined)");
        } else if (marker->marker == JPEG_APP0 + 2) {
            AddIccSegment(&icc, marker->data, marker->data_length);
        } else if (marker->marker == JPEG_COM) {
            ReadUntaggedText("Comment", marker->data, marker->data_length, "a comment", metadata);
        }
    }
    if (icc.count) JoinIccSegments(icc, metadata);
    int cmyk = decoder.jpeg_color_space == JCS_CMYK || decoder.jpeg_color_space == JCS_YCCK;
    if (cmyk && metadata->icc.bytes) {
        NoteLeftOut(metadata, "the CMYK colour profile left out: the picture is read as RGB");
        DropMetadataBlock(metadata, &metadata->icc);
    }
}

static int StartJpegReader(JpegReader* reader, ImageInput* input, ImageReading* reading, ImageHeader* header,
                           char (&why)[kReasonSize])
{
    reader->decoder.err = PrepareJpegTrap(&reader->trap);
    reader->trap.reading = reading;
    reader->trap.source_ended = &reader->source.ended;
    if (setjmp(reader->trap.jump)) return JpegInputFailure(*reader, why);
    jpeg_create_decompress(&reader->decoder);
    reader->decoder_made = 1;
    JpegSource& source = reader->source;
    source.input = input;
    source.manager.init_source = StartJpegSource;
    source.manager.fill_input_buffer = FillJpegSource;
    source.manager.skip_input_data = SkipJpegSource;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = EndJpegSource;
    reader->decoder.src = &source.manager;
    if (reading->metadata) {
        jpeg_save_markers(&reader->decoder, JPEG_APP0 + 1, 0xFFFF);
        jpeg_save_markers(&reader->decoder, JPEG_APP0 + 2, 0xFFFF);
        jpeg_save_markers(&reader->decoder, JPEG_COM, 0xFFFF);
    }
    jpeg_read_header(&reader->decoder, TRUE);
    if (reader->trap.data_missing) return JpegInputFailure(*reader, why);
    jpeg_decompress_struct& decoder = reader->decoder;
    if (!CheckImageSize(decoder.image_width, decoder.image_height, why)) return 0;
    if (!CheckJpegClaim(reader, input, *reading, why)) return 0;
    // libjpeg's own bound on what it holds, should the estimate fall short.
    if (reading->max_memory)
        decoder.mem->max_memory_to_use =
            reading->max_memory < static_cast<uint64_t>(LONG_MAX) ? static_cast<long>(reading->max_memory) : LONG_MAX;
    int cmyk = decoder.jpeg_color_space == JCS_CMYK || decoder.jpeg_color_space == JCS_YCCK;
    int grey = decoder.jpeg_color_space == JCS_GRAYSCALE;
    decoder.out_color_space = cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    header->pixels = grey ? PixelFormat{1, 8} : kBgr8;
    header->jpeg_quality = EstimateJpegQuality(decoder);
    if (reading->metadata) {
        KeepJpegMetadata(decoder, reading->metadata);
        header->orientation = ExifOrientation(reading->metadata->exif);
    }
    jpeg_start_decompress(&decoder);
    if (reader->trap.data_missing) return JpegInputFailure(*reader, why);
    if (cmyk) {
        reader->cmyk_row = static_cast<uint8_t*>(malloc(size_t{4} * decoder.output_width));
        if (!reader->cmyk_row) {
            SetReason(why, "not enough memory");
            return 0;
        }
    }
    header->width = static_cast<int32_t>(decoder.output_width);
    header->height = static_cast<int32_t>(decoder.output_height);
    reader->height = header->height;
    if (decoder.saw_JFIF_marker) {
        header->dpi_x = JpegDpi(decoder.density_unit, decoder.X_density);
        header->dpi_y = JpegDpi(decoder.density_unit, decoder.Y_density);
    }
    return 1;
}

static void CloseJpegReader(ImageReader* opened)
{
    JpegReader* reader = JpegOf(opened);
    if (!reader) return;
    if (reader->decoder_made) jpeg_destroy_decompress(&reader->decoder);
    free(reader->source.held);
    free(reader->cmyk_row);
    free(reader);
}

static int OpenJpegReader(ImageInput* input, ImageReading* reading, ImageReader** opened, ImageHeader* header,
                          char (&why)[kReasonSize])
{
    *opened = nullptr;
    JpegReader* reader = static_cast<JpegReader*>(calloc(1, sizeof(JpegReader)));
    if (!reader) {
        SetReason(why, "not enough memory");
        return 0;
    }
    if (StartJpegReader(reader, input, reading, header, why)) {
        *opened = reinterpret_cast<ImageReader*>(reader);
        return 1;
    }
    CloseJpegReader(reinterpret_cast<ImageReader*>(reader));
    return 0;
}

static int ReadJpegRow(ImageReader* opened, int32_t row, uint8_t* samples, char (&why)[kReasonSize])
{
    JpegReader* reader = JpegOf(opened);
    if (setjmp(reader->trap.jump)) return JpegInputFailure(*reader, why);
    JSAMPROW target = reader->cmyk_row ? reader->cmyk_row : samples;
    if (jpeg_read_scanlines(&reader->decoder, &target, 1) != 1) {
        SetReason(why, "the file is cut short");
        return 0;
    }
    if (reader->trap.data_missing) return JpegInputFailure(*reader, why);
    if (reader->cmyk_row) CmykToBgr(reader->cmyk_row, samples, reader->decoder.output_width);
    // After the last row the decoder reads on to the end marker.
    if (row + 1 == reader->height) {
        jpeg_finish_decompress(&reader->decoder);
        if (reader->trap.data_missing) return JpegInputFailure(*reader, why);
    }
    return 1;
}

const ImageReaderOps kJpegReader = {OpenJpegReader, ReadJpegRow, CloseJpegReader, nullptr};

// JPEG: written through libjpeg-turbo in bands of whole MCU rows, encoded
// side by side on the run's workers and joined into one baseline file.
//
// Each band is encoded as a JPEG of its own with the same tables (the
// standard Huffman tables, quality and sampling), and with a restart
// interval of one band, which the joined file declares too. A restart resets
// the DC prediction and starts the entropy-coded data on a byte, so each
// band's data stands alone; the file is the first band's header (its height
// made the picture's), the bands' data with RSTn markers between them, and
// EOI. Chroma is downsampled within each MCU row, so a band's coefficients
// are those of the whole picture's encoding: the file is byte for byte what
// libjpeg writes for the whole picture with that restart interval. The band
// height depends only on the picture, never on the threads, so the file does
// not either.
#include "host/codecs/format_codecs.h"
#include "host/codecs/jpeg_trap.h"

#include "host/codecs/metadata_chunks.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include <jerror.h>

namespace {

constexpr size_t kJpegBufferBytes = size_t{1} << 16;
// The pixel bytes of a band, about: enough to keep a worker busy for a few
// milliseconds, few enough that a band in each slot takes little memory.
constexpr size_t kJpegBandBytes = size_t{1} << 19;
constexpr unsigned kLargestRestartInterval = 65535;  // DRI's 16 bits

// A destination that appends to the sink and, when a write fails, keeps that
// and drops the rest, instead of leaving libjpeg by a jump.
struct JpegDestination {
    jpeg_destination_mgr manager;
    ImageSink sink;
    int write_failed;
    JOCTET buffer[kJpegBufferBytes];
};

// What writes the file's start: SOI, JFIF and the metadata segments.
struct JpegHeaderEncoder {
    jpeg_compress_struct encoder;
    JpegErrorTrap trap;
    JpegDestination destination;
    int encoder_made;
};

// A destination that grows a block of memory: a band's own JPEG.
struct JpegMemory {
    jpeg_destination_mgr manager;
    uint8_t* bytes;
    size_t capacity;
    size_t size;
};

enum JpegBandState { kBandFree, kBandFilling, kBandQueued, kBandDone };

struct JpegWriterState;

// One band on its way: filled by the caller, encoded by a worker, joined by
// the caller. A slot's buffers are kept for the bands that reuse it.
struct JpegBand {
    WorkItem item;  // first: the pool's item is the band
    JpegWriterState* writer;
    uint8_t* rows;  // band_rows × row_bytes
    int32_t index;
    int32_t row_count;
    jpeg_compress_struct encoder;
    JpegErrorTrap trap;
    JpegMemory memory;
    int ok;
    char why[kReasonSize];
    JpegBandState state;
};

struct JpegWriterState {
    ImageSink sink;
    int32_t width;
    int32_t height;
    int grey;
    int quality;
    JpegSubsampling subsampling;
    size_t row_bytes;
    int32_t band_rows;
    int32_t band_count;
    unsigned restart_interval;  // MCUs of a band; 0 for a picture of one band

    WorkPool* pool;
    WorkPool* own_pool;  // started for this writer when the run has none
    JpegBand* bands;     // slot b % slots holds band b
    int slots;
    int32_t rows_taken;
    int32_t next_to_join;
    int32_t submitted;
    int failed;
    char why[kReasonSize];
    std::mutex lock;
    std::condition_variable band_done;
};

JpegWriterState* JpegWriterOf(ImageWriter* writer) { return reinterpret_cast<JpegWriterState*>(writer); }

void WriteJpegBytes(JpegDestination* destination, size_t count)
{
    if (count > 0 && !destination->write_failed &&
        !destination->sink.append(destination->sink.context, destination->buffer, count))
        destination->write_failed = 1;
    destination->manager.next_output_byte = destination->buffer;
    destination->manager.free_in_buffer = kJpegBufferBytes;
}

void StartJpegDestination(j_compress_ptr encoder)
{
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(encoder->dest);
    destination->manager.next_output_byte = destination->buffer;
    destination->manager.free_in_buffer = kJpegBufferBytes;
}

boolean EmptyJpegBuffer(j_compress_ptr encoder)
{
    WriteJpegBytes(reinterpret_cast<JpegDestination*>(encoder->dest), kJpegBufferBytes);
    return TRUE;
}

void EndJpegDestination(j_compress_ptr encoder)
{
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(encoder->dest);
    WriteJpegBytes(destination, kJpegBufferBytes - destination->manager.free_in_buffer);
}

void StartJpegMemory(j_compress_ptr encoder)
{
    JpegMemory* memory = reinterpret_cast<JpegMemory*>(encoder->dest);
    memory->manager.next_output_byte = memory->bytes;
    memory->manager.free_in_buffer = memory->capacity;
}

// The block is full: twice the room, or libjpeg's out-of-memory error.
boolean GrowJpegMemory(j_compress_ptr encoder)
{
    JpegMemory* memory = reinterpret_cast<JpegMemory*>(encoder->dest);
    size_t grown = memory->capacity * 2;
    uint8_t* bytes = grown > memory->capacity ? static_cast<uint8_t*>(realloc(memory->bytes, grown)) : nullptr;
    if (!bytes) ERREXIT(encoder, JERR_OUT_OF_MEMORY);
    memory->manager.next_output_byte = bytes + memory->capacity;
    memory->manager.free_in_buffer = grown - memory->capacity;
    memory->bytes = bytes;
    memory->capacity = grown;
    return TRUE;
}

void EndJpegMemory(j_compress_ptr encoder)
{
    JpegMemory* memory = reinterpret_cast<JpegMemory*>(encoder->dest);
    memory->size = memory->capacity - memory->manager.free_in_buffer;
}

// A resolution for the JFIF header: whole dots per inch, 1 … 65535.
UINT16 JfifDensity(double dpi)
{
    double rounded = dpi + 0.5;
    if (rounded < 1.0) return 1;
    if (rounded > 65535.0) return 65535;
    return static_cast<UINT16>(rounded);
}

// The luminance component's sampling factors for the subsampling (the
// chroma components keep 1 × 1).
void SetJpegSubsampling(jpeg_compress_struct* encoder, JpegSubsampling subsampling)
{
    if (encoder->num_components < 3) return;
    encoder->comp_info[0].h_samp_factor = subsampling == kSubsampling444 ? 1 : 2;
    encoder->comp_info[0].v_samp_factor = subsampling == kSubsampling420 ? 2 : 1;
    for (int c = 1; c < encoder->num_components; ++c) {
        encoder->comp_info[c].h_samp_factor = 1;
        encoder->comp_info[c].v_samp_factor = 1;
    }
}

// The picture's parameters on an encoder: every band's and the header's
// encoder take the same, so that their tables are the same.
void SetJpegParameters(jpeg_compress_struct* encoder, const JpegWriterState& writer, int32_t height)
{
    encoder->image_width = static_cast<JDIMENSION>(writer.width);
    encoder->image_height = static_cast<JDIMENSION>(height);
    encoder->input_components = writer.grey ? 1 : 3;
    encoder->in_color_space = writer.grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(encoder);
    jpeg_set_quality(encoder, writer.quality, TRUE);
    SetJpegSubsampling(encoder, writer.subsampling);
}

// A segment of header and data, or a note when it does not fit 65533 bytes.
void WriteJpegSegment(jpeg_compress_struct* encoder, int marker, const char* header, size_t header_size,
                      const MetadataBlock& data, const char* what, ImageMetadata* metadata)
{
    const size_t largest = 65533;
    if (data.size > largest - header_size) {
        NoteLeftOut(metadata, "%s left out: its %llu bytes are more than a JPEG segment holds", what,
                    static_cast<unsigned long long>(data.size));
        return;
    }
    jpeg_write_m_header(encoder, marker, static_cast<unsigned>(header_size + data.size));
    for (size_t i = 0; i < header_size; ++i) jpeg_write_m_byte(encoder, static_cast<unsigned char>(header[i]));
    for (size_t i = 0; i < data.size; ++i) jpeg_write_m_byte(encoder, data.bytes[i]);
}

// EXIF, the profile, XMP and the comments, after the JFIF header. A JPEG
// holds comments, not texts of other keywords.
void WriteJpegMetadata(jpeg_compress_struct* encoder, PixelFormat pixels, ImageMetadata* metadata)
{
    static const char kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (metadata->exif.bytes)
        WriteJpegSegment(encoder, JPEG_APP0 + 1, kExifHeader, sizeof kExifHeader, metadata->exif, "the EXIF", metadata);
    if (metadata->icc.bytes && !IccFitsPixels(metadata->icc, pixels))
        NoteLeftOut(metadata, "the colour profile left out: it does not describe %s pixels",
                    IsGrey(pixels) ? "grey" : "colour");
    if (metadata->icc.bytes && IccFitsPixels(metadata->icc, pixels)) {
        std::vector<uint8_t> segment;
        int count = IccSegmentCount(metadata->icc);
        if (count == 0) NoteLeftOut(metadata, "the colour profile left out: it is too large for a JPEG");
        for (int i = 0; i < count; ++i) {
            MakeIccSegment(metadata->icc, i, &segment);
            jpeg_write_marker(encoder, JPEG_APP0 + 2, segment.data(), static_cast<unsigned>(segment.size()));
        }
    }
    if (metadata->xmp.bytes)
        WriteJpegSegment(encoder, JPEG_APP0 + 1, kXmpJpegHeader, sizeof kXmpJpegHeader, metadata->xmp, "the XMP packet",
                         metadata);
    for (int i = 0; i < metadata->text_count; ++i) {
        const ImageText& text = metadata->texts[i];
        if (!strcmp(text.keyword, "Comment") || !strcmp(text.keyword, "Description"))
            WriteJpegSegment(encoder, JPEG_COM, "", 0, text.text, "a comment", metadata);
    }
}

int EncoderFailure(const JpegErrorTrap& trap, char (&why)[kReasonSize])
{
    if (trap.manager.msg_code == JERR_OUT_OF_MEMORY) SetReason(why, "not enough memory");
    else SetReason(why, "the JPEG encoder failed: %s", trap.message);
    return 0;
}

// The file's start, SOI, JFIF and the metadata, into the sink: libjpeg
// writes them when compression starts, before any frame header.
int WriteJpegStart(JpegHeaderEncoder* start, const JpegWriterState& writer, const ImageHeader& header,
                   ImageMetadata* metadata, char (&why)[kReasonSize])
{
    start->destination.sink = writer.sink;
    start->encoder.err = PrepareJpegTrap(&start->trap);
    if (setjmp(start->trap.jump)) return EncoderFailure(start->trap, why);
    jpeg_compress_struct& encoder = start->encoder;
    jpeg_create_compress(&encoder);
    start->encoder_made = 1;
    start->destination.manager.init_destination = StartJpegDestination;
    start->destination.manager.empty_output_buffer = EmptyJpegBuffer;
    start->destination.manager.term_destination = EndJpegDestination;
    encoder.dest = &start->destination.manager;
    SetJpegParameters(&encoder, writer, writer.height);
    encoder.write_JFIF_header = TRUE;
    // Without a resolution the JFIF header gives square pixels only.
    int has_resolution = header.dpi_x > 0.0 && header.dpi_y > 0.0;
    encoder.density_unit = has_resolution ? 1 : 0;
    encoder.X_density = has_resolution ? JfifDensity(header.dpi_x) : 1;
    encoder.Y_density = has_resolution ? JfifDensity(header.dpi_y) : 1;
    jpeg_start_compress(&encoder, TRUE);
    if (metadata) WriteJpegMetadata(&encoder, header.pixels, metadata);
    EndJpegDestination(&encoder);
    if (start->destination.write_failed) {
        SetReason(why, "the file could not be written");
        return 0;
    }
    return 1;
}

// Encodes the band's rows as a JPEG of their own into its memory.
int EncodeJpegBand(JpegBand* band)
{
    const JpegWriterState& writer = *band->writer;
    band->encoder.err = PrepareJpegTrap(&band->trap);
    if (setjmp(band->trap.jump)) {
        jpeg_destroy_compress(&band->encoder);
        return EncoderFailure(band->trap, band->why);
    }
    jpeg_compress_struct& encoder = band->encoder;
    jpeg_create_compress(&encoder);
    band->memory.manager.init_destination = StartJpegMemory;
    band->memory.manager.empty_output_buffer = GrowJpegMemory;
    band->memory.manager.term_destination = EndJpegMemory;
    encoder.dest = &band->memory.manager;
    SetJpegParameters(&encoder, writer, band->row_count);
    encoder.write_JFIF_header = FALSE;
    encoder.write_Adobe_marker = FALSE;
    encoder.restart_interval = writer.restart_interval;
    jpeg_start_compress(&encoder, TRUE);
    for (int32_t row = 0; row < band->row_count; ++row) {
        JSAMPROW source = band->rows + static_cast<size_t>(row) * writer.row_bytes;
        jpeg_write_scanlines(&encoder, &source, 1);
    }
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    return 1;
}

void RunJpegBand(WorkItem* item, int)
{
    JpegBand* band = reinterpret_cast<JpegBand*>(item);
    JpegWriterState* writer = band->writer;
    int ok = EncodeJpegBand(band);
    // Told under the lock: once the writer sees the band done it may free
    // itself, condition variable and all.
    std::lock_guard<std::mutex> hold(writer->lock);
    band->ok = ok;
    band->state = kBandDone;
    writer->band_done.notify_all();
}

uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] << 8 | at[1]); }

// Where a band's entropy-coded data lies in its own JPEG: after the SOS
// segment, before EOI. The frame's height, when `height` is not 0, is made
// that. 0 when the encoder's output is not laid out so.
int FindJpegScan(uint8_t* bytes, size_t size, int32_t height, size_t* scan_begins, size_t* scan_ends)
{
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[size - 2] != 0xFF || bytes[size - 1] != 0xD9)
        return 0;
    size_t at = 2;
    while (at + 4 <= size - 2) {
        if (bytes[at] != 0xFF) return 0;
        const uint8_t marker = bytes[at + 1];
        const size_t length = Get16(bytes + at + 2);
        if (length < 2 || at + 2 + length > size - 2) return 0;
        if (marker >= 0xC0 && marker <= 0xC2 && height) {
            if (length < 7) return 0;
            bytes[at + 5] = static_cast<uint8_t>(height >> 8);
            bytes[at + 6] = static_cast<uint8_t>(height);
        }
        at += 2 + length;
        if (marker == 0xDA) {
            *scan_begins = at;
            *scan_ends = size - 2;
            return 1;
        }
    }
    return 0;
}

int JoinFailure(JpegWriterState* writer, const char* why)
{
    writer->failed = 1;
    SetReason(writer->why, "%s", why);
    return 0;
}

// Waits for the next band in order, joins its data into the file and frees
// its slot.
int JoinNextBand(JpegWriterState* writer)
{
    JpegBand& band = writer->bands[writer->next_to_join % writer->slots];
    {
        std::unique_lock<std::mutex> hold(writer->lock);
        writer->band_done.wait(hold, [&band] { return band.state == kBandDone; });
    }
    band.state = kBandFree;
    ++writer->next_to_join;
    if (writer->failed) return 0;
    if (!band.ok) return JoinFailure(writer, band.why);
    const int first = band.index == 0;
    size_t begins = 0;
    size_t ends = 0;
    if (!FindJpegScan(band.memory.bytes, band.memory.size, first ? writer->height : 0, &begins, &ends))
        return JoinFailure(writer, "the JPEG encoder failed: a band's data could not be joined");
    const ImageSink& sink = writer->sink;
    // The first band brings the tables, the frame, the restart interval and
    // the scan's header; the others a restart marker before their data.
    const uint8_t restart[2] = {0xFF, static_cast<uint8_t>(0xD0 + (band.index - 1) % 8)};
    if ((first && !sink.append(sink.context, band.memory.bytes + 2, begins - 2)) ||
        (!first && !sink.append(sink.context, restart, 2)) ||
        !sink.append(sink.context, band.memory.bytes + begins, ends - begins))
        return JoinFailure(writer, "the file could not be written");
    return 1;
}

// Band b's slot, free for it.
int TakeSlot(JpegWriterState* writer, int32_t band_index, JpegBand** taken)
{
    JpegBand& band = writer->bands[band_index % writer->slots];
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(writer->lock);
            if (band.state == kBandFree) break;
        }
        if (!JoinNextBand(writer)) return 0;
    }
    band.index = band_index;
    band.row_count = writer->height - band_index * writer->band_rows;
    if (band.row_count > writer->band_rows) band.row_count = writer->band_rows;
    band.state = kBandFilling;
    *taken = &band;
    return 1;
}

void FreeJpegWriter(JpegWriterState* writer)
{
    if (writer->bands) {
        for (int i = 0; i < writer->slots; ++i) {
            free(writer->bands[i].rows);
            free(writer->bands[i].memory.bytes);
        }
        free(writer->bands);
    }
    StopWorkPool(writer->own_pool);
    writer->~JpegWriterState();
    free(writer);
}

// The band height: whole MCU rows, near kJpegBandBytes of pixels, its MCUs
// within a restart interval's count.
void ChooseJpegBands(JpegWriterState* writer)
{
    const int32_t mcu_height = !writer->grey && writer->subsampling == kSubsampling420 ? 16 : 8;
    const int32_t mcu_width = !writer->grey && writer->subsampling != kSubsampling444 ? 16 : 8;
    const size_t mcus_a_row = (static_cast<size_t>(writer->width) + mcu_width - 1) / mcu_width;
    size_t mcu_rows = kJpegBandBytes / (writer->row_bytes * mcu_height);
    if (mcu_rows < 1) mcu_rows = 1;
    if (mcu_rows * mcus_a_row > kLargestRestartInterval) mcu_rows = kLargestRestartInterval / mcus_a_row;
    const int64_t rows = static_cast<int64_t>(mcu_rows) * mcu_height;
    if (rows >= writer->height) {
        writer->band_rows = writer->height;
        writer->band_count = 1;
        writer->restart_interval = 0;
        return;
    }
    writer->band_rows = static_cast<int32_t>(rows);
    writer->band_count = static_cast<int32_t>((writer->height + rows - 1) / rows);
    writer->restart_interval = static_cast<unsigned>(mcu_rows * mcus_a_row);
}

int BeginJpeg(const ImageSink& sink, const ImageHeader& header, const ImageWriteSettings& settings,
              ImageMetadata* metadata, ImageWriter** begun, char (&why)[kReasonSize])
{
    *begun = nullptr;
    if (header.width > JPEG_MAX_DIMENSION || header.height > JPEG_MAX_DIMENSION) {
        SetReason(why, "JPEG files hold at most %ld pixels a side", JPEG_MAX_DIMENSION);
        return 0;
    }
    void* block = calloc(1, sizeof(JpegWriterState));
    if (!block) {
        SetReason(why, "not enough memory");
        return 0;
    }
    JpegWriterState* writer = new (block) JpegWriterState();
    *begun = reinterpret_cast<ImageWriter*>(writer);
    writer->sink = sink;
    writer->width = header.width;
    writer->height = header.height;
    writer->grey = IsGrey(header.pixels);
    writer->quality = settings.jpeg_quality >= 1 && settings.jpeg_quality <= 100 ? settings.jpeg_quality
                                                                                 : kDefaultJpegQuality;
    writer->subsampling = settings.subsampling;
    writer->row_bytes = static_cast<size_t>(header.width) * (writer->grey ? 1 : 3);
    ChooseJpegBands(writer);

    writer->pool = settings.pool;
    if (!writer->pool && writer->band_count > 1 && settings.threads != 1) {
        if (!StartWorkPool(settings.threads, &writer->own_pool)) {
            SetReason(why, "not enough memory");
            return 0;
        }
        writer->pool = writer->own_pool;
    }
    // A band being filled, one for each worker, and one done waiting to be
    // joined; one slot when the bands are encoded on this thread.
    int slots = writer->pool && WorkPoolRunsApart(writer->pool) ? WorkPoolSlots(writer->pool) + 2 : 1;
    if (slots > writer->band_count) slots = writer->band_count;
    writer->slots = slots;
    writer->bands = static_cast<JpegBand*>(calloc(static_cast<size_t>(slots), sizeof(JpegBand)));
    if (!writer->bands) {
        SetReason(why, "not enough memory");
        return 0;
    }
    const size_t band_bytes = writer->row_bytes * static_cast<size_t>(writer->band_rows);
    for (int i = 0; i < slots; ++i) {
        JpegBand& band = writer->bands[i];
        band.item.run = RunJpegBand;
        band.writer = writer;
        band.rows = static_cast<uint8_t*>(malloc(band_bytes));
        band.memory.capacity = band_bytes / 4 + 4096;
        band.memory.bytes = static_cast<uint8_t*>(malloc(band.memory.capacity));
        if (!band.rows || !band.memory.bytes) {
            SetReason(why, "not enough memory");
            return 0;
        }
    }

    JpegHeaderEncoder* start = static_cast<JpegHeaderEncoder*>(calloc(1, sizeof(JpegHeaderEncoder)));
    if (!start) {
        SetReason(why, "not enough memory");
        return 0;
    }
    int ok = WriteJpegStart(start, *writer, header, metadata, why);
    if (start->encoder_made) jpeg_destroy_compress(&start->encoder);
    free(start);
    return ok;
}

int WriteJpeg(ImageWriter* begun, const uint8_t* samples, char (&why)[kReasonSize])
{
    JpegWriterState* writer = JpegWriterOf(begun);
    if (writer->failed || writer->rows_taken >= writer->height) {
        SetReason(why, "%s", writer->failed ? writer->why : "more rows than the picture has");
        return 0;
    }
    const int32_t band_index = writer->rows_taken / writer->band_rows;
    const int32_t row = writer->rows_taken % writer->band_rows;
    JpegBand* band = &writer->bands[band_index % writer->slots];
    if (row == 0 && !TakeSlot(writer, band_index, &band)) {
        SetReason(why, "%s", writer->why);
        return 0;
    }
    memcpy(band->rows + static_cast<size_t>(row) * writer->row_bytes, samples, writer->row_bytes);
    ++writer->rows_taken;
    if (row + 1 == band->row_count) {
        band->state = kBandQueued;
        ++writer->submitted;
        if (writer->pool) {
            SubmitWork(writer->pool, &band->item);
        } else {
            RunJpegBand(&band->item, 0);
        }
    }
    return 1;
}

int FinishJpeg(ImageWriter* begun, char (&why)[kReasonSize])
{
    JpegWriterState* writer = JpegWriterOf(begun);
    if (!writer->failed && writer->rows_taken != writer->height)
        JoinFailure(writer, "the picture's rows did not all come");
    while (!writer->failed && writer->next_to_join < writer->submitted) JoinNextBand(writer);
    static const uint8_t kEnd[2] = {0xFF, 0xD9};
    if (!writer->failed && !writer->sink.append(writer->sink.context, kEnd, 2))
        JoinFailure(writer, "the file could not be written");
    if (writer->failed) {
        SetReason(why, "%s", writer->why);
        return 0;
    }
    return 1;
}

// Lets go of the writer once the bands on the workers have come back.
void EndJpeg(ImageWriter* begun)
{
    JpegWriterState* writer = JpegWriterOf(begun);
    if (!writer) return;
    if (writer->bands) {
        std::unique_lock<std::mutex> hold(writer->lock);
        for (int i = 0; i < writer->slots; ++i) {
            JpegBand& band = writer->bands[i];
            writer->band_done.wait(hold, [&band] { return band.state != kBandQueued; });
        }
    }
    FreeJpegWriter(writer);
}

}  // namespace

const ImageWriterOps kJpegWriter = {BeginJpeg, WriteJpeg, FinishJpeg, EndJpeg, nullptr};

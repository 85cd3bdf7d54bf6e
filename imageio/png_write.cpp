#include "imageio/png_write.h"

#include "imageio/memory.h"
#include "imageio/resolution.h"
#include "imageio/work_pool.h"

#include <zlib.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>  // hardware_concurrency

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kAutoBandBytes = size_t{1} << 20;  // pixels of one band when the caller does not choose
// The filtered bytes of a band stay below this, so that zlib's 32-bit counts
// (avail_in, deflateBound, adler32_combine's length on Windows) hold them and
// an IDAT stays below 2^31 bytes.
constexpr size_t kLargestBandBytes = size_t{1} << 30;
constexpr int kFilterTypes = 5;  // none, sub, up, average, Paeth

enum BandState { kBandFree, kBandQueued, kBandDone };

}  // namespace

struct PngWriter;

namespace {

// One band of rows on its way: filled by the caller, compressed by a worker,
// written by the caller. A slot's buffers are kept for the bands that reuse it.
struct PngBand {
    WorkItem item;           // first: the pool's item is the band
    PngWriter* writer;
    uint8_t* raw;            // rows × row_bytes, as the file holds them
    uint8_t* above;          // the row before the band (zeros for the first), for its first row's filters
    int32_t rows;
    int first;               // carries the zlib header
    int last;                // ends the zlib stream
    uint8_t* out;            // the band's deflate stream
    size_t out_capacity;
    size_t out_size;
    uint32_t adler;          // of the band's filtered bytes
    size_t filtered_size;
    uint32_t crc;            // of "IDAT" and out
    int ok;
    BandState state;
};

// What a worker needs besides the band: the filtered rows.
struct FilterScratch {
    uint8_t* filtered;       // rows_per_band × (1 + row_bytes)
};

}  // namespace

struct PngWriter {
    WriteProc write;
    void* context;
    int32_t width;
    int32_t height;
    int channels;
    int bits;
    size_t pixel_bytes;      // the filters' distance to the left
    size_t row_bytes;
    int32_t rows_per_band;
    int32_t band_count;
    int level;

    PngBand* bands;          // slot b % slots holds band b
    int slots;
    FilterScratch* scratch;  // one per worker of the pool (made when it first takes a band)
    int scratch_count;
    int32_t rows_taken;
    int32_t next_to_write;   // band index
    uint32_t adler;          // of the bands written so far
    int image_written;       // every band is written: chunks after the image may follow
    int failed;

    WorkPool* pool;          // the run's workers, or own_pool
    WorkPool* own_pool;      // started for this writer when the caller gave none
    std::mutex lock;
    std::condition_variable band_done;
};

namespace {

void PutBe32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// zlib's sums over any length: its counts are 32-bit.
uint32_t Crc32Of(uint32_t crc, const uint8_t* data, size_t size)
{
    while (size > 0) {
        uInt step = static_cast<uInt>(size < kLargestBandBytes ? size : kLargestBandBytes);
        crc = static_cast<uint32_t>(crc32(crc, data, step));
        data += step;
        size -= step;
    }
    return crc;
}

uint32_t Adler32Of(const uint8_t* data, size_t size)
{
    uLong adler = adler32(0L, Z_NULL, 0);
    while (size > 0) {
        uInt step = static_cast<uInt>(size < kLargestBandBytes ? size : kLargestBandBytes);
        adler = adler32(adler, data, step);
        data += step;
        size -= step;
    }
    return static_cast<uint32_t>(adler);
}

int WriteChunk(PngWriter* writer, const char (&type)[5], const uint8_t* data, uint32_t size)
{
    uint8_t head[8];
    PutBe32(head, size);
    memcpy(head + 4, type, 4);
    uint8_t crc[4];
    PutBe32(crc, Crc32Of(Crc32Of(0, head + 4, 4), data, size));
    return writer->write(writer->context, head, sizeof head) &&
           (size == 0 || writer->write(writer->context, data, size)) &&
           writer->write(writer->context, crc, sizeof crc);
}

// A filtered byte's weight in the filter choice: taken as signed, without
// its sign (0 … 128).
inline uint32_t Magnitude(uint8_t filtered)
{
    const int value = static_cast<int8_t>(filtered);
    return static_cast<uint32_t>(value < 0 ? -value : value);
}

// The Paeth predictor. The distances of left + above - above_left to each of
// the three are written without branches, so that the loops over a row
// vectorize.
inline uint8_t Paeth(uint8_t left, uint8_t above, uint8_t above_left)
{
    const int to_left = above > above_left ? above - above_left : above_left - above;
    const int to_above = left > above_left ? left - above_left : above_left - left;
    const int sum = left + above - 2 * above_left;
    const int to_above_left = sum < 0 ? -sum : sum;
    const uint8_t above_or_corner = to_above <= to_above_left ? above : above_left;
    return to_left <= to_above && to_left <= to_above_left ? left : above_or_corner;
}

// The five filters' sums of magnitudes over one row, without storing the
// filtered bytes; counted in 32 bits over spans short enough not to overflow.
// The distance to the left is a constant, so that the loops vectorize.
template <size_t bpp>
void FilterSumsOf(const uint8_t* row, const uint8_t* above, size_t size, uint64_t (&sums)[kFilterTypes])
{
    constexpr size_t kSpan = 1 << 16;  // 128 × 2^16 fits 32 bits
    for (uint64_t& sum : sums) sum = 0;
    for (size_t i = 0; i < size && i < bpp; ++i) {  // nothing to the left: a = c = 0
        sums[0] += Magnitude(row[i]);
        sums[1] += Magnitude(row[i]);
        sums[2] += Magnitude(static_cast<uint8_t>(row[i] - above[i]));
        sums[3] += Magnitude(static_cast<uint8_t>(row[i] - (above[i] >> 1)));
        sums[4] += Magnitude(static_cast<uint8_t>(row[i] - above[i]));
    }
    for (size_t start = bpp; start < size; start += kSpan) {
        const size_t end = size - start > kSpan ? start + kSpan : size;
        uint32_t none = 0, sub = 0, up = 0, average = 0, paeth = 0;
        for (size_t i = start; i < end; ++i) {
            const uint8_t x = row[i], a = row[i - bpp], b = above[i], c = above[i - bpp];
            none += Magnitude(x);
            sub += Magnitude(static_cast<uint8_t>(x - a));
            up += Magnitude(static_cast<uint8_t>(x - b));
            average += Magnitude(static_cast<uint8_t>(x - ((a + b) >> 1)));
            paeth += Magnitude(static_cast<uint8_t>(x - Paeth(a, b, c)));
        }
        sums[0] += none;
        sums[1] += sub;
        sums[2] += up;
        sums[3] += average;
        sums[4] += paeth;
    }
}

void FilterSums(size_t bpp, const uint8_t* row, const uint8_t* above, size_t size, uint64_t (&sums)[kFilterTypes])
{
    switch (bpp) {
    case 1: FilterSumsOf<1>(row, above, size, sums); break;
    case 2: FilterSumsOf<2>(row, above, size, sums); break;
    case 3: FilterSumsOf<3>(row, above, size, sums); break;
    case 4: FilterSumsOf<4>(row, above, size, sums); break;
    case 6: FilterSumsOf<6>(row, above, size, sums); break;
    default: FilterSumsOf<8>(row, above, size, sums); break;
    }
}

// One row filtered with `type` into out.
void ApplyFilter(size_t bpp, int type, const uint8_t* row, const uint8_t* above, size_t size, uint8_t* out)
{
    const size_t head = size < bpp ? size : bpp;
    switch (type) {
    case 0: memcpy(out, row, size); break;
    case 1:
        memcpy(out, row, head);
        for (size_t i = bpp; i < size; ++i) out[i] = static_cast<uint8_t>(row[i] - row[i - bpp]);
        break;
    case 2:
        for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(row[i] - above[i]);
        break;
    case 3:
        for (size_t i = 0; i < head; ++i) out[i] = static_cast<uint8_t>(row[i] - (above[i] >> 1));
        for (size_t i = bpp; i < size; ++i)
            out[i] = static_cast<uint8_t>(row[i] - ((row[i - bpp] + above[i]) >> 1));
        break;
    default:
        for (size_t i = 0; i < head; ++i) out[i] = static_cast<uint8_t>(row[i] - above[i]);  // Paeth of (0, b, 0)
        for (size_t i = bpp; i < size; ++i)
            out[i] = static_cast<uint8_t>(row[i] - Paeth(row[i - bpp], above[i], above[i - bpp]));
        break;
    }
}

// Filters one row into out: the filter type byte, then the bytes of the
// filter whose sum of magnitudes is least, the earlier type winning a tie.
// The image's first row has a row of zeros above it.
void FilterRow(size_t bpp, const uint8_t* row, const uint8_t* above, size_t size, uint8_t* out)
{
    uint64_t sums[kFilterTypes];
    FilterSums(bpp, row, above, size, sums);
    int best = 0;
    for (int type = 1; type < kFilterTypes; ++type)
        if (sums[type] < sums[best]) best = type;
    out[0] = static_cast<uint8_t>(best);
    ApplyFilter(bpp, best, row, above, size, out + 1);
}

// Makes room for `capacity` bytes of output, keeping what is there.
int GrowOutput(PngBand* band, size_t capacity)
{
    if (capacity <= band->out_capacity) return 1;
    auto* grown = static_cast<uint8_t*>(ImageioAlloc(capacity));
    if (!grown) return 0;
    if (band->out_size > 0) memcpy(grown, band->out, band->out_size);
    ImageioFree(band->out);
    band->out = grown;
    band->out_capacity = capacity;
    return 1;
}

// Deflates the band's filtered rows into band->out: the first band with the
// zlib header, the others raw; each ends with a full flush (the stream goes
// on in the next band) except the last, which finishes the stream.
int DeflateBand(const PngWriter* writer, const uint8_t* filtered, PngBand* band)
{
    z_stream stream = {};
    stream.zalloc = ImageioZlibAlloc;
    stream.zfree = ImageioZlibFree;
    if (deflateInit2(&stream, writer->level, Z_DEFLATED, band->first ? kPngWindowBits : -kPngWindowBits,
                     kPngMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return 0;
    // The bound covers a finished stream; a full flush adds a few bytes.
    size_t bound = static_cast<size_t>(deflateBound(&stream, static_cast<uLong>(band->filtered_size))) + 64;
    band->out_size = 0;
    int ok = GrowOutput(band, bound);
    const int flush = band->last ? Z_FINISH : Z_FULL_FLUSH;
    stream.next_in = const_cast<Bytef*>(filtered);
    stream.avail_in = static_cast<uInt>(band->filtered_size);
    while (ok) {
        if (band->out_size == band->out_capacity) ok = GrowOutput(band, band->out_capacity * 2);
        if (!ok) break;
        size_t room = band->out_capacity - band->out_size;
        if (room > kLargestBandBytes) room = kLargestBandBytes;
        stream.next_out = band->out + band->out_size;
        stream.avail_out = static_cast<uInt>(room);
        int result = deflate(&stream, flush);
        band->out_size += room - stream.avail_out;
        if (result == Z_STREAM_END) break;
        if (result != Z_OK && result != Z_BUF_ERROR) ok = 0;
        // A flush is complete once deflate leaves output room unused.
        else if (flush == Z_FULL_FLUSH && stream.avail_in == 0 && stream.avail_out > 0) break;
    }
    deflateEnd(&stream);  // its result only says the stream was left unfinished
    return ok;
}

int AllocateScratch(const PngWriter* writer, FilterScratch* scratch)
{
    if (!scratch->filtered)
        scratch->filtered =
            static_cast<uint8_t*>(ImageioAlloc(static_cast<size_t>(writer->rows_per_band) * (1 + writer->row_bytes)));
    return scratch->filtered != nullptr;
}

// Filters and deflates one band; its sums for the chunk and the stream.
void ProcessBand(const PngWriter* writer, FilterScratch* scratch, PngBand* band)
{
    band->ok = 0;
    if (!AllocateScratch(writer, scratch)) return;
    const size_t size = writer->row_bytes;
    band->filtered_size = static_cast<size_t>(band->rows) * (1 + size);
    for (int32_t r = 0; r < band->rows; ++r) {
        const uint8_t* row = band->raw + static_cast<size_t>(r) * size;
        const uint8_t* above = r > 0 ? row - size : band->above;
        FilterRow(writer->pixel_bytes, row, above, size, scratch->filtered + static_cast<size_t>(r) * (1 + size));
    }
    band->adler = Adler32Of(scratch->filtered, band->filtered_size);
    if (!DeflateBand(writer, scratch->filtered, band)) return;
    band->crc = Crc32Of(Crc32Of(0, reinterpret_cast<const uint8_t*>("IDAT"), 4), band->out, band->out_size);
    band->ok = 1;
}

PngBand* SlotOf(PngWriter* writer, int32_t band) { return &writer->bands[band % writer->slots]; }

// A worker's task: the band, with the worker's own scratch.
void RunBand(WorkItem* item, int worker)
{
    PngBand* band = reinterpret_cast<PngBand*>(item);
    PngWriter* writer = band->writer;
    ProcessBand(writer, &writer->scratch[worker], band);
    // Told under the lock: once the writer sees the band done it may free
    // itself, condition variable and all.
    std::lock_guard<std::mutex> hold(writer->lock);
    band->state = kBandDone;
    writer->band_done.notify_all();
}

// Hands a filled band to the workers (the pool runs it here when it has
// none).
void SubmitBand(PngWriter* writer, int32_t index)
{
    PngBand* band = SlotOf(writer, index);
    band->state = kBandQueued;
    SubmitWork(writer->pool, &band->item);
}

// Waits for the next band in order and writes it as one IDAT chunk; the last
// one gets the Adler-32 of the whole stream, unless it is also the first,
// whose zlib stream has its own.
int WriteNextBand(PngWriter* writer)
{
    const int32_t index = writer->next_to_write;
    PngBand* band = SlotOf(writer, index);
    {
        std::unique_lock<std::mutex> hold(writer->lock);
        writer->band_done.wait(hold, [&] { return band->state == kBandDone; });
    }
    band->state = kBandFree;
    ++writer->next_to_write;
    if (!band->ok) return 0;
    writer->adler = band->first ? band->adler
                                : static_cast<uint32_t>(adler32_combine(writer->adler, band->adler,
                                                                        static_cast<z_off_t>(band->filtered_size)));
    const int trailer = band->last && !band->first;
    uint8_t head[8];
    PutBe32(head, static_cast<uint32_t>(band->out_size + (trailer ? 4 : 0)));
    memcpy(head + 4, "IDAT", 4);
    uint8_t tail[8];
    size_t tail_size = 0;
    uint32_t crc = band->crc;
    if (trailer) {
        PutBe32(tail, writer->adler);
        crc = Crc32Of(crc, tail, 4);
        tail_size = 4;
    }
    PutBe32(tail + tail_size, crc);
    tail_size += 4;
    return writer->write(writer->context, head, sizeof head) &&
           writer->write(writer->context, band->out, band->out_size) &&
           writer->write(writer->context, tail, tail_size);
}

// Readies the slot of band `index` for filling: the band that held it before
// is written first, and the slot gets its buffers.
int PrepareBand(PngWriter* writer, int32_t index)
{
    while (writer->next_to_write <= index - writer->slots)
        if (!WriteNextBand(writer)) return 0;
    PngBand* band = SlotOf(writer, index);
    const size_t size = writer->row_bytes;
    if (!band->raw) band->raw = static_cast<uint8_t*>(ImageioAlloc(static_cast<size_t>(writer->rows_per_band) * size));
    if (!band->above) band->above = static_cast<uint8_t*>(ImageioAlloc(size));
    if (!band->raw || !band->above) return 0;
    const int64_t first_row = static_cast<int64_t>(index) * writer->rows_per_band;
    const int64_t rows_left = writer->height - first_row;
    band->rows = static_cast<int32_t>(rows_left < writer->rows_per_band ? rows_left : writer->rows_per_band);
    band->first = index == 0;
    band->last = index == writer->band_count - 1;
    if (index == 0) {
        memset(band->above, 0, size);  // the image's first row has zeros above it
    } else {
        // The band before is queued or done, but its slot is not reused until
        // it is written, so its last row is still there.
        const PngBand* before = SlotOf(writer, index - 1);
        memcpy(band->above, before->raw + static_cast<size_t>(before->rows - 1) * size, size);
    }
    return 1;
}

// Waits for the bands still with the workers: a shared pool would run them
// after the writer is gone.
void WaitForWorkers(PngWriter* writer)
{
    std::unique_lock<std::mutex> hold(writer->lock);
    for (int i = 0; writer->bands && i < writer->slots; ++i) {
        PngBand* band = &writer->bands[i];
        writer->band_done.wait(hold, [band] { return band->state != kBandQueued; });
    }
}

void FreeWriter(PngWriter* writer)
{
    if (!writer) return;
    WaitForWorkers(writer);
    StopWorkPool(writer->own_pool);
    for (int i = 0; writer->bands && i < writer->slots; ++i) {
        ImageioFree(writer->bands[i].raw);
        ImageioFree(writer->bands[i].above);
        ImageioFree(writer->bands[i].out);
    }
    for (int i = 0; writer->scratch && i < writer->scratch_count; ++i) {
        ImageioFree(writer->scratch[i].filtered);
    }
    ImageioFree(writer->bands);
    ImageioFree(writer->scratch);
    writer->~PngWriter();
    ImageioFree(writer);
}

int WriteHeaderChunks(PngWriter* writer, const PngWriteOptions& options)
{
    uint8_t header[13];
    PutBe32(header, static_cast<uint32_t>(writer->width));
    PutBe32(header + 4, static_cast<uint32_t>(writer->height));
    static const uint8_t kColourTypes[5] = {0, 0, 4, 2, 6};  // grey, grey + alpha, RGB, RGBA
    header[8] = static_cast<uint8_t>(writer->bits);
    header[9] = kColourTypes[writer->channels];
    header[10] = 0;  // deflate
    header[11] = 0;  // adaptive filtering
    header[12] = 0;  // not interlaced
    if (!writer->write(writer->context, kSignature, sizeof kSignature) ||
        !WriteChunk(writer, "IHDR", header, sizeof header))
        return 0;
    int32_t x = PixelsPerMetreOfDpi(options.dpi_x);
    int32_t y = PixelsPerMetreOfDpi(options.dpi_y);
    if (x <= 0 || y <= 0) return 1;
    uint8_t physical[9];
    PutBe32(physical, static_cast<uint32_t>(x));
    PutBe32(physical + 4, static_cast<uint32_t>(y));
    physical[8] = 1;  // per metre
    return WriteChunk(writer, "pHYs", physical, sizeof physical);
}

// Records of plain fields, all zero.
void* ZeroedAlloc(size_t bytes)
{
    void* block = ImageioAlloc(bytes);
    if (block) memset(block, 0, bytes);
    return block;
}

}  // namespace

int BeginPngWrite(int32_t width, int32_t height, const PngWriteOptions& options, WriteProc write, void* context,
                  PngWriter** writer_out)
{
    *writer_out = nullptr;
    if (!write || width < 1 || width > kPngLargestWidth || height < 1 || options.level < 0 || options.level > 9 ||
        options.threads < 0 || options.rows_per_band < 0 || options.channels < 1 || options.channels > 4 ||
        (options.bits != 8 && options.bits != 16))
        return 0;
    const size_t pixel_bytes = static_cast<size_t>(options.channels * options.bits / 8);
    const size_t row_bytes = pixel_bytes * static_cast<size_t>(width);
    if (1 + row_bytes > kLargestBandBytes) return 0;
    int64_t rows_per_band = options.rows_per_band;
    if (rows_per_band == 0) rows_per_band = static_cast<int64_t>(kAutoBandBytes / row_bytes);
    const int64_t largest = static_cast<int64_t>(kLargestBandBytes / (1 + row_bytes));
    if (rows_per_band > largest) rows_per_band = largest;
    if (rows_per_band > height) rows_per_band = height;
    if (rows_per_band < 1) rows_per_band = 1;
    const int32_t band_count = static_cast<int32_t>((height + rows_per_band - 1) / rows_per_band);

    int threads = options.threads;
    if (threads == 0) threads = static_cast<int>(std::thread::hardware_concurrency());
    if (threads < 1) threads = 1;
    if (threads > band_count) threads = band_count;

    void* block = ImageioAlloc(sizeof(PngWriter));
    if (!block) return 0;
    PngWriter* writer = new (block) PngWriter();
    writer->pool = options.pool;
    if (!writer->pool) {
        if (!StartWorkPool(threads, &writer->own_pool)) {
            FreeWriter(writer);
            return 0;
        }
        writer->pool = writer->own_pool;
    }
    // Twice as many bands as the workers that may take them at once.
    int workers = WorkPoolSlots(writer->pool);
    if (workers > band_count) workers = band_count;
    const int slots = 2 * workers;
    writer->write = write;
    writer->context = context;
    writer->width = width;
    writer->height = height;
    writer->channels = options.channels;
    writer->bits = options.bits;
    writer->pixel_bytes = pixel_bytes;
    writer->row_bytes = row_bytes;
    writer->rows_per_band = static_cast<int32_t>(rows_per_band);
    writer->band_count = band_count;
    writer->level = options.level;
    writer->slots = slots;
    writer->bands = static_cast<PngBand*>(ZeroedAlloc(sizeof(PngBand) * static_cast<size_t>(slots)));
    writer->scratch_count = WorkPoolSlots(writer->pool);
    writer->scratch =
        static_cast<FilterScratch*>(ZeroedAlloc(sizeof(FilterScratch) * static_cast<size_t>(writer->scratch_count)));
    if (!writer->bands || !writer->scratch) {
        FreeWriter(writer);
        return 0;
    }
    if (!WriteHeaderChunks(writer, options)) {
        FreeWriter(writer);
        return 0;
    }
    for (int i = 0; i < slots; ++i) {
        writer->bands[i].item.run = RunBand;
        writer->bands[i].writer = writer;
    }
    *writer_out = writer;
    return 1;
}

int WritePngChunk(PngWriter* writer, const char (&type)[5], const uint8_t* data, uint32_t size)
{
    // Between the rows a chunk would fall amid the image data.
    if (writer->failed || (writer->rows_taken > 0 && !writer->image_written) || !WriteChunk(writer, type, data, size)) {
        writer->failed = 1;
        return 0;
    }
    return 1;
}

// One row of samples in the file's order: colour red first, 16-bit samples
// most significant byte first.
void StoreRow(const PngWriter* writer, const uint8_t* samples, uint8_t* stored)
{
    const size_t width = static_cast<size_t>(writer->width);
    const size_t channels = static_cast<size_t>(writer->channels);
    const int colour = channels >= 3;
    if (writer->bits == 8) {
        if (!colour) {
            memcpy(stored, samples, writer->row_bytes);
            return;
        }
        for (size_t x = 0; x < width; ++x, samples += channels, stored += channels) {
            stored[0] = samples[2];
            stored[1] = samples[1];
            stored[2] = samples[0];
            if (channels == 4) stored[3] = samples[3];
        }
        return;
    }
    const uint16_t* wide = reinterpret_cast<const uint16_t*>(samples);
    for (size_t x = 0; x < width; ++x, wide += channels, stored += 2 * channels) {
        for (size_t c = 0; c < channels; ++c) {
            // Colour's first three samples come blue first.
            uint16_t value = colour && c < 3 ? wide[2 - c] : wide[c];
            stored[2 * c] = static_cast<uint8_t>(value >> 8);
            stored[2 * c + 1] = static_cast<uint8_t>(value);
        }
    }
}

int WritePngRow(PngWriter* writer, const uint8_t* samples)
{
    if (writer->failed || writer->rows_taken >= writer->height) {
        writer->failed = 1;
        return 0;
    }
    const int32_t index = writer->rows_taken / writer->rows_per_band;
    const int32_t row_in_band = writer->rows_taken % writer->rows_per_band;
    if (row_in_band == 0 && !PrepareBand(writer, index)) {
        writer->failed = 1;
        return 0;
    }
    PngBand* band = SlotOf(writer, index);
    StoreRow(writer, samples, band->raw + static_cast<size_t>(row_in_band) * writer->row_bytes);
    ++writer->rows_taken;
    if (row_in_band == band->rows - 1) SubmitBand(writer, index);
    return 1;
}

int FlushPngImage(PngWriter* writer)
{
    if (writer->failed || writer->rows_taken != writer->height) {
        writer->failed = 1;
        return 0;
    }
    while (writer->next_to_write < writer->band_count)
        if (!WriteNextBand(writer)) {
            writer->failed = 1;
            return 0;
        }
    writer->image_written = 1;
    return 1;
}

int FinishPngWrite(PngWriter* writer)
{
    if (!FlushPngImage(writer)) return 0;
    if (!WriteChunk(writer, "IEND", nullptr, 0)) {
        writer->failed = 1;
        return 0;
    }
    return 1;
}

void EndPngWrite(PngWriter* writer) { FreeWriter(writer); }

int PngWriterThreads(const PngWriter* writer)
{
    return WorkPoolRunsApart(writer->pool) ? WorkPoolSlots(writer->pool) : 0;
}

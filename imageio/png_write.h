// The parallel PNG writer: grey, grey and alpha, RGB or RGBA at 8 or 16 bits
// a sample, not interlaced. Rows are handed over
// top to bottom; the image is cut into bands of rows, each filtered (per row
// the filter with the least sum of absolute differences) and deflated on a
// worker of a pool (imageio/work_pool.h, the run's or the writer's own)
// with a zlib stream of its own. The bands' streams are joined
// into one zlib stream and written in order as IDAT chunks. At most twice as
// many bands as workers are held at once, so memory does not grow with the
// height: a caller faster than the workers waits.
//
// Every failure (the sink, memory, zlib) makes the writer fail; nothing is
// thrown. The output goes to the caller's sink on the caller's thread only.
#pragma once

#include <cstddef>
#include <cstdint>

// The host's sink: appends size bytes to the output; 1 on success.
using WriteProc = int (*)(void* context, const uint8_t* bytes, size_t size);

// The zlib level used unless the caller chooses one.
constexpr int kPngDefaultLevel = 7;
// The widest picture written (a row of 3 × width + 1 bytes stays below 1 GiB;
// with more bytes a pixel, the row's own size is the limit).
constexpr int32_t kPngLargestWidth = 1 << 28;
// Each band's zlib stream: its window bits and memory level (deflateInit2),
// which set the memory a stream holds while a worker deflates the band.
constexpr int kPngWindowBits = 15;
constexpr int kPngMemLevel = 8;

struct WorkPool;

struct PngWriteOptions {
    int threads = 0;              // worker threads; 0 for one per core (when no pool is given)
    WorkPool* pool = nullptr;     // workers shared with other writers; null: the writer starts its own
    int level = kPngDefaultLevel;  // zlib level 0 (stored) … 9
    int32_t rows_per_band = 0;    // 0: about 1 MiB of pixels a band; a band stays below 1 GiB
    double dpi_x = 0.0;           // written as pHYs when both are above 0
    double dpi_y = 0.0;
    // The rows' pixels: 1 grey, 2 grey and alpha, 3 colour (blue, green,
    // red, as the host's rows have them), 4 colour and alpha; samples of 8
    // bits, or of 16 bits as uint16_t in the machine's order.
    int channels = 3;
    int bits = 8;
};

struct PngWriter;

// Starts a PNG file of width × height pixels and writes its signature, IHDR
// and pHYs. 0 when the size or the options are out of range, memory runs out
// or the sink fails; *writer is null then and nothing is held.
int BeginPngWrite(int32_t width, int32_t height, const PngWriteOptions& options, WriteProc write,
                  void* context, PngWriter** writer);
// Writes a chunk of its own (ancillary data: iCCP, tEXt, eXIf, …): before
// the first row, where it comes before the image data, or after
// FlushPngImage, where it comes after it. 0 once anything has failed.
int WritePngChunk(PngWriter* writer, const char (&type)[5], const uint8_t* data, uint32_t size);
// Hands over the next row in the options' pixels, rows top to bottom. May
// wait for the workers. 0 once anything has failed.
int WritePngRow(PngWriter* writer, const uint8_t* samples);
// Waits for the last bands and writes them, so that chunks after the image
// data may follow. 1 when every row came and all was written.
int FlushPngImage(PngWriter* writer);
// Waits for the last bands, writes them and IEND. 1 when every row came and
// the whole file was written.
int FinishPngWrite(PngWriter* writer);
// Stops the workers and gives everything back, after success or failure.
void EndPngWrite(PngWriter* writer);

// The worker threads its bands go to (0 when it compresses on the caller's
// thread because no thread could be started).
int PngWriterThreads(const PngWriter* writer);

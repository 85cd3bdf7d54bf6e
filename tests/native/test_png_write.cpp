// The parallel PNG writer: every file decodes pixel for pixel (ImageMagick)
// and passes pngcheck, over widths of every padding, one band and many, one
// thread and many; the filter chosen per row; every failure of the sink, of
// memory and of thread starts; memory that does not grow with the height.
#include "image_oracle.h"
#include "imageio/imageio_testing.h"
#include "imageio/png_write.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>

namespace {

// The output in memory; fails the call numbered fail_at (0 the first).
struct MemorySink {
    Bytes bytes;
    int calls = 0;
    int fail_at = -1;
};

int Append(void* context, const uint8_t* data, size_t size)
{
    auto* sink = static_cast<MemorySink*>(context);
    if (sink->calls++ == sink->fail_at) return 0;
    sink->bytes.insert(sink->bytes.end(), data, data + size);
    return 1;
}

using Picture = std::function<uint8_t(int32_t x, int32_t y, int c)>;  // c: 0 red, 1 green, 2 blue

uint32_t Hash(uint32_t v)
{
    v ^= v >> 16;
    v *= 0x7FEB352Du;
    v ^= v >> 15;
    v *= 0x846CA68Bu;
    return v ^ (v >> 16);
}

// Noise on the right, a ramp on the left, and every fourth row flat, so that
// rows choose different filters.
uint8_t Mixed(int32_t x, int32_t y, int c)
{
    if (y % 4 == 3) return static_cast<uint8_t>(40 * c + 9);
    if (x % 16 >= 8) return static_cast<uint8_t>(Hash(static_cast<uint32_t>(y * 65536 + x * 4 + c)));
    return static_cast<uint8_t>(x * 5 + y * 11 + c * 60);
}

struct Written {
    int begun = 0;
    int rows_taken = 0;  // rows WritePngRow accepted
    int finished = 0;
    int threads = -1;
};

// Writes the picture through the writer into sink; the writer ended whatever failed.
Written WritePicture(int32_t width, int32_t height, const PngWriteOptions& options, const Picture& picture,
                     MemorySink* sink)
{
    Written result;
    PngWriter* writer = nullptr;
    result.begun = BeginPngWrite(width, height, options, Append, sink, &writer);
    if (!result.begun) {
        EXPECT_EQ(nullptr, writer);
        return result;
    }
    result.threads = PngWriterThreads(writer);
    std::vector<uint8_t> bgr(3 * static_cast<size_t>(width));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) bgr[3 * x + 2 - c] = picture(x, y, c);
        if (!WritePngRow(writer, bgr.data())) break;
        ++result.rows_taken;
    }
    result.finished = FinishPngWrite(writer);
    EndPngWrite(writer);
    return result;
}

Bytes RgbOf(int32_t width, int32_t height, const Picture& picture)
{
    Bytes rgb;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) rgb.push_back(picture(x, y, c));
    return rgb;
}

// The file decodes to the picture (ImageMagick) and pngcheck accepts it.
void ExpectValidPng(const Bytes& file, int32_t width, int32_t height, const Picture& picture, const std::string& path)
{
    WriteFileBytes(path, file);
    std::string report;
    EXPECT_TRUE(oracle::PngCheckAccepts(path, &report)) << report;
    std::string size;
    const Bytes rgb = oracle::ImageMagickRgb(path, &size);
    EXPECT_EQ(oracle::SizeText(width, height), size);
    const Bytes expected = RgbOf(width, height, picture);
    ASSERT_EQ(expected.size(), rgb.size());
    for (size_t i = 0; i < rgb.size(); ++i)
        ASSERT_EQ(expected[i], rgb[i]) << "byte " << i % 3 << " of pixel " << (i / 3) % width << ", "
                                       << i / 3 / width;
}

// The chunks of a PNG file in order: type and data.
struct Chunk {
    std::string type;
    Bytes data;
};

std::vector<Chunk> ChunksOf(const Bytes& file)
{
    std::vector<Chunk> chunks;
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = uint32_t{file[at]} << 24 | uint32_t{file[at + 1]} << 16 |
                                uint32_t{file[at + 2]} << 8 | file[at + 3];
        if (at + 12 + length > file.size()) break;
        chunks.push_back({std::string(file.begin() + at + 4, file.begin() + at + 8),
                          Bytes(file.begin() + at + 8, file.begin() + at + 8 + length)});
        at += 12 + length;
    }
    return chunks;
}

// The IDAT chunks joined and inflated by zlib, which checks the Adler-32:
// the filter type byte and filtered bytes of every row.
Bytes InflatedRows(const Bytes& file)
{
    Bytes stream;
    for (const Chunk& chunk : ChunksOf(file))
        if (chunk.type == "IDAT") stream.insert(stream.end(), chunk.data.begin(), chunk.data.end());
    Bytes out(1 << 20);
    z_stream z = {};
    EXPECT_EQ(Z_OK, inflateInit(&z));
    z.next_in = stream.data();
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(Z_STREAM_END, inflate(&z, Z_FINISH)) << "the joined stream is not one valid zlib stream";
    EXPECT_EQ(0u, z.avail_in) << "bytes after the stream's end";
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

TEST(PngWrite, FilesDecodeToTheirRows)
{
    struct Case {
        const char* label;
        int32_t width, height;
        int32_t rows_per_band;  // 0: chosen by the writer
        int threads;            // 0: one per core
        double dpi;
    };
    const Case cases[] = {
        {"1: one pixel", 1, 1, 0, 1, 0},
        {"2: width 2, a band per row, 3 threads", 2, 5, 1, 3, 0},
        {"3: width 3, one band, one per core", 3, 7, 0, 0, 0},
        {"4: width 4, height 1", 4, 1, 0, 2, 0},
        {"5: width 5, many bands, 4 threads", 5, 40, 3, 4, 0},
        {"6: 300 dpi", 37, 23, 4, 2, 300},
        {"7: height below one band", 1001, 3, 0, 0, 96},
        {"8: many bands of many rows, one thread", 300, 200, 7, 1, 0},
        {"9: the last band short", 33, 10, 4, 8, 0},
    };
    const std::string folder = MakeScratchDir("png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PngWriteOptions options;
        options.rows_per_band = c.rows_per_band;
        options.threads = c.threads;
        options.dpi_x = options.dpi_y = c.dpi;
        MemorySink sink;
        const Written written = WritePicture(c.width, c.height, options, Mixed, &sink);
        ASSERT_TRUE(written.begun && written.finished);
        EXPECT_GE(written.threads, 1);
        const int32_t band_rows = c.rows_per_band > 0 ? c.rows_per_band : c.height;
        const int32_t bands = (c.height + band_rows - 1) / band_rows;
        EXPECT_LE(written.threads, bands) << "no idle workers";

        const std::string path = folder + std::to_string(&c - cases) + ".png";
        ExpectValidPng(sink.bytes, c.width, c.height, Mixed, path);

        std::vector<std::string> types;
        Bytes physical;
        for (const Chunk& chunk : ChunksOf(sink.bytes)) {
            if (types.empty() || types.back() != chunk.type) types.push_back(chunk.type);
            if (chunk.type == "pHYs") physical = chunk.data;
        }
        const std::vector<std::string> expected_types =
            c.dpi > 0 ? std::vector<std::string>{"IHDR", "pHYs", "IDAT", "IEND"}
                      : std::vector<std::string>{"IHDR", "IDAT", "IEND"};
        EXPECT_EQ(expected_types, types);
        if (c.dpi == 300) {
            // 11811 pixels per metre both ways, unit metre.
            EXPECT_EQ((Bytes{0, 0, 0x2E, 0x23, 0, 0, 0x2E, 0x23, 1}), physical);
        }
    }
}

// Per row the filter with the least sum of magnitudes: rows that repeat the
// row above take "up" (2), also across the bands' edges, where the row above
// belongs to another band. In rows of ramps sub and Paeth both leave 5 a
// byte; Paeth wins on the first pixel, which it predicts from above (11 a
// byte) and sub does not; in the first row, with zeros above, they tie and
// sub wins as the earlier type.
TEST(PngWrite, EachRowTakesTheFilterOfLeastSum)
{
    struct Case {
        const char* label;
        Picture picture;
        int first_row_type;
        int other_rows_type;
    };
    const Case cases[] = {
        {"1: repeated noise", [](int32_t x, int32_t, int c) { return static_cast<uint8_t>(Hash(x * 3 + c)); },
         -1, 2},
        {"2: ramps", [](int32_t x, int32_t y, int c) { return static_cast<uint8_t>(x * 5 + y * 11 + c); }, 1, 4},
    };
    const int32_t width = 50, height = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PngWriteOptions options;
        options.rows_per_band = 5;
        options.threads = 2;
        MemorySink sink;
        ASSERT_TRUE(WritePicture(width, height, options, c.picture, &sink).finished);
        const Bytes rows = InflatedRows(sink.bytes);
        ASSERT_EQ(static_cast<size_t>(height) * (1 + 3 * width), rows.size());
        for (int32_t y = 0; y < height; ++y) {
            const int type = rows[static_cast<size_t>(y) * (1 + 3 * width)];
            const int expected = y == 0 ? c.first_row_type : c.other_rows_type;
            if (expected >= 0) EXPECT_EQ(expected, type) << "row " << y;
        }
    }
}

// The sink fails at each of its calls in turn: the writer reports failure,
// stops writing and gives back all it took.
TEST(PngWrite, AFailingSinkAtAnyCallIsFailure)
{
    PngWriteOptions options;
    options.rows_per_band = 2;
    options.threads = 3;
    MemorySink good;
    ASSERT_TRUE(WritePicture(6, 10, options, Mixed, &good).finished);
    ASSERT_GT(good.calls, 10);
    for (int fail_at = 0; fail_at < good.calls; ++fail_at) {
        SCOPED_TRACE(fail_at);
        MemorySink sink;
        sink.fail_at = fail_at;
        const Written written = WritePicture(6, 10, options, Mixed, &sink);
        EXPECT_FALSE(written.begun && written.finished);
        EXPECT_EQ(fail_at + 1, sink.calls) << "nothing written after the failure";
        EXPECT_EQ(0u, ImageioBytesHeld());
    }
}

// Allocations fail after k successes, for every k until the writer needs no
// more: each run fails, or succeeds with a valid file. With one worker and one
// band the worker's own allocations (its rows, its zlib stream) come after
// all of the caller's, so some runs fail only in the worker.
TEST(PngWrite, FailedAllocationsAnywhereAreFailure)
{
    const std::string folder = MakeScratchDir("memory");
    struct Case {
        const char* label;
        int32_t rows_per_band;
        int threads;
    };
    const Case cases[] = {{"1: one band, one worker", 0, 1}, {"2: many bands, three workers", 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PngWriteOptions options;
        options.rows_per_band = c.rows_per_band;
        options.threads = c.threads;
        int failed_in_worker = 0;
        int succeeded = 0;
        for (int64_t allowed = 0; allowed < 400 && succeeded < 3; ++allowed) {
            SCOPED_TRACE(allowed);
            MemorySink sink;
            ImageioFailAllocationsAfter(allowed);
            const Written written = WritePicture(6, 10, options, Mixed, &sink);
            ImageioFailAllocationsAfter(-1);
            EXPECT_EQ(0u, ImageioBytesHeld());
            if (written.begun && written.finished) {
                ++succeeded;
                ExpectValidPng(sink.bytes, 6, 10, Mixed, folder + c.label[0] + ".png");
            } else {
                // With several workers the count varies with how many took a band.
                if (c.threads == 1) EXPECT_EQ(0, succeeded) << "a run with more memory failed";
                failed_in_worker += written.begun && written.rows_taken == 10;
            }
        }
        EXPECT_EQ(3, succeeded);
        if (c.threads == 1) EXPECT_GT(failed_in_worker, 0);
    }
}

// When threads cannot be started the writer goes on with those it has, or
// compresses on the caller's thread.
TEST(PngWrite, ThreadsThatCannotStartAreDoneWithout)
{
    const std::string folder = MakeScratchDir("threads");
    for (int64_t starts : {0, 2}) {
        SCOPED_TRACE(starts);
        PngWriteOptions options;
        options.rows_per_band = 3;
        options.threads = 4;
        MemorySink sink;
        ImageioFailThreadStartsAfter(starts);
        const Written written = WritePicture(20, 30, options, Mixed, &sink);
        ImageioFailThreadStartsAfter(-1);
        ASSERT_TRUE(written.begun && written.finished);
        EXPECT_EQ(starts, written.threads);
        ExpectValidPng(sink.bytes, 20, 30, Mixed, folder + std::to_string(starts) + ".png");
    }
}

TEST(PngWrite, BadArgumentsAndRowCountsAreRefused)
{
    struct Case {
        const char* label;
        int32_t width, height;
        int level, threads;
        int32_t rows_per_band;
        WriteProc sink;
    };
    const Case cases[] = {
        {"1: width 0", 0, 5, 7, 1, 0, Append},
        {"2: height 0", 5, 0, 7, 1, 0, Append},
        {"3: too wide", kPngLargestWidth + 1, 1, 7, 1, 0, Append},
        {"4: level 10", 5, 5, 10, 1, 0, Append},
        {"5: level -1", 5, 5, -1, 1, 0, Append},
        {"6: threads -1", 5, 5, 7, -1, 0, Append},
        {"7: band rows -1", 5, 5, 7, 1, -1, Append},
        {"8: no sink", 5, 5, 7, 1, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PngWriteOptions options;
        options.level = c.level;
        options.threads = c.threads;
        options.rows_per_band = c.rows_per_band;
        MemorySink sink;
        PngWriter* writer = reinterpret_cast<PngWriter*>(&sink);
        EXPECT_EQ(0, BeginPngWrite(c.width, c.height, options, c.sink, &sink, &writer));
        EXPECT_EQ(nullptr, writer);
        EXPECT_EQ(0, sink.calls);
    }

    const uint8_t row[6] = {};
    PngWriter* writer = nullptr;
    MemorySink sink;
    ASSERT_EQ(1, BeginPngWrite(2, 2, PngWriteOptions(), Append, &sink, &writer));
    EXPECT_EQ(1, WritePngRow(writer, row));
    EXPECT_EQ(0, FinishPngWrite(writer)) << "a row missing";
    EndPngWrite(writer);

    ASSERT_EQ(1, BeginPngWrite(2, 2, PngWriteOptions(), Append, &sink, &writer));
    EXPECT_EQ(1, WritePngRow(writer, row));
    EXPECT_EQ(1, WritePngRow(writer, row));
    EXPECT_EQ(0, WritePngRow(writer, row)) << "a row too many";
    EXPECT_EQ(0, FinishPngWrite(writer));
    EndPngWrite(writer);
    EXPECT_EQ(0u, ImageioBytesHeld());
}

// The most the writer may hold at once, whatever the height and however its
// workers are scheduled (png_write.h): 2 × threads band slots, each with its
// rows, the row above them and room for the band's deflate stream; per worker
// its filtered band and one zlib stream, which holds (1 << (windowBits + 2)) +
// (1 << (memLevel + 9)) bytes and a few kilobytes of state (zlib's zconf.h);
// and the writer's own small records.
size_t PngWriterMemoryBound(int32_t width, int threads, int32_t rows_per_band)
{
    constexpr size_t kZlibState = 8 << 10;
    constexpr size_t kWriterRecords = 4 << 10;
    const size_t row_bytes = 3 * static_cast<size_t>(width);
    const size_t rows = static_cast<size_t>(rows_per_band) * row_bytes;
    const size_t filtered = static_cast<size_t>(rows_per_band) * (1 + row_bytes);
    const size_t deflated = compressBound(static_cast<uLong>(filtered)) + 64;
    const size_t zlib_stream = (size_t{1} << (kPngWindowBits + 2)) + (size_t{1} << (kPngMemLevel + 9)) + kZlibState;
    const size_t workers = static_cast<size_t>(threads);
    return 2 * workers * (rows + row_bytes + deflated) + workers * (filtered + zlib_stream) + kWriterRecords;
}

// Ten times the rows, and the memory held stays within the writer's bound,
// which does not depend on the height. A writer that kept every band, or the
// picture, would go far past it.
TEST(PngWrite, MemoryDoesNotGrowWithTheHeight)
{
    PngWriteOptions options;
    options.rows_per_band = 4;
    options.threads = 2;
    const int32_t width = 64;
    const int32_t heights[] = {2000, 20000};
    const size_t bound = PngWriterMemoryBound(width, options.threads, options.rows_per_band);
    ASSERT_LT(bound, 3 * static_cast<size_t>(width) * static_cast<size_t>(heights[1]) / 4)
        << "a writer that kept the taller picture could stay within the bound";
    for (int32_t height : heights) {
        SCOPED_TRACE(height);
        ImageioResetBytesPeak();
        MemorySink sink;
        ASSERT_TRUE(WritePicture(width, height, options, Mixed, &sink).finished);
        EXPECT_LE(ImageioBytesPeak(), bound);
        EXPECT_EQ(0u, ImageioBytesHeld());
    }
}

}  // namespace

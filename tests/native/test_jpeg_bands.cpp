// The JPEG writer encodes bands side by side and joins them with restart
// markers: its file must be exactly libjpeg's encoding of the whole picture
// with that restart interval, whatever the number of workers, and a file
// every decoder takes.
#include "host/codecs/codec.h"
#include "host/codecs/image_formats.h"
#include "imageio/work_pool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include <jpeglib.h>

namespace {

using Bytes = std::vector<uint8_t>;

int AppendToBytes(void* context, const uint8_t* bytes, size_t size)
{
    Bytes* file = static_cast<Bytes*>(context);
    file->insert(file->end(), bytes, bytes + size);
    return 1;
}

int NoWriteAt(void*, uint64_t, const uint8_t*, size_t) { return 0; }
int NoReadAt(void*, uint64_t, uint8_t*, size_t) { return 0; }

// A noisy gradient, so that every block has detail and DC changes across it.
Bytes NoisyPicture(int32_t width, int32_t height, int channels)
{
    std::mt19937 random(static_cast<unsigned>(width * 31 + height));
    Bytes pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels));
    size_t at = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                pixels[at++] = static_cast<uint8_t>((x * (c + 1) + y * (3 - c)) / 7 + random() % 40);
    return pixels;
}

Bytes WriteThroughCodec(const Bytes& pixels, int32_t width, int32_t height, int grey, JpegSubsampling subsampling,
                        int threads, WorkPool* pool)
{
    Bytes file;
    ImageSink sink = {NoWriteAt, AppendToBytes, NoReadAt, &file};
    ImageHeader header = {width, height, 0.0, 0.0, grey ? PixelFormat{1, 8} : kBgr8, 0, kTiffAsInput};
    ImageWriteSettings settings = {threads, pool, 85, subsampling, kTiffAsInput};
    const ImageWriterOps* ops = CodecOfFormat(kFormatJpeg)->writer;
    ImageWriter* writer = nullptr;
    char why[kReasonSize] = "";
    const size_t row_bytes = static_cast<size_t>(width) * (grey ? 1 : 3);
    int ok = ops->begin(sink, header, settings, nullptr, &writer, why);
    for (int32_t y = 0; ok && y < height; ++y) ok = ops->write_row(writer, pixels.data() + row_bytes * y, why);
    if (ok) ok = ops->finish(writer, why);
    ops->end(writer);
    EXPECT_TRUE(ok) << why;
    return file;
}

// The restart interval the file declares (its DRI segment), 0 for none.
unsigned RestartInterval(const Bytes& file)
{
    for (size_t at = 2; at + 4 <= file.size() && file[at] == 0xFF;) {
        const size_t length = static_cast<size_t>(file[at + 2] << 8 | file[at + 3]);
        if (file[at + 1] == 0xDD) return static_cast<unsigned>(file[at + 4] << 8 | file[at + 5]);
        if (file[at + 1] == 0xDA) return 0;
        at += 2 + length;
    }
    return 0;
}

// libjpeg's own encoding of the whole picture, on one thread.
Bytes WholeEncoding(const Bytes& pixels, int32_t width, int32_t height, int grey, JpegSubsampling subsampling,
                    unsigned restart_interval)
{
    jpeg_compress_struct encoder;
    jpeg_error_mgr errors;
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&encoder, &out, &size);
    encoder.image_width = static_cast<JDIMENSION>(width);
    encoder.image_height = static_cast<JDIMENSION>(height);
    encoder.input_components = grey ? 1 : 3;
    encoder.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&encoder);
    jpeg_set_quality(&encoder, 85, TRUE);
    if (!grey) {
        encoder.comp_info[0].h_samp_factor = subsampling == kSubsampling444 ? 1 : 2;
        encoder.comp_info[0].v_samp_factor = subsampling == kSubsampling420 ? 2 : 1;
        for (int c = 1; c < 3; ++c) encoder.comp_info[c].h_samp_factor = encoder.comp_info[c].v_samp_factor = 1;
    }
    encoder.density_unit = 0;
    encoder.X_density = encoder.Y_density = 1;
    encoder.restart_interval = restart_interval;
    jpeg_start_compress(&encoder, TRUE);
    const size_t row_bytes = static_cast<size_t>(width) * (grey ? 1 : 3);
    for (int32_t y = 0; y < height; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + row_bytes * y);
        jpeg_write_scanlines(&encoder, &row, 1);
    }
    jpeg_finish_compress(&encoder);
    Bytes file(out, out + size);
    free(out);
    jpeg_destroy_compress(&encoder);
    return file;
}

int RestartMarkers(const Bytes& file)
{
    int count = 0;
    for (size_t i = 0; i + 1 < file.size(); ++i) count += file[i] == 0xFF && file[i + 1] >= 0xD0 && file[i + 1] <= 0xD7;
    return count;
}

}  // namespace

// Each sampling and grey, tall enough for more than eight bands (so that the
// markers' numbers wrap), at widths that are no multiple of an MCU; and a
// picture of one band, which has no restart interval at all.
TEST(JpegBands, TheFileIsTheWholeEncodingWithRestartsWhateverTheWorkers)
{
    const struct {
        int32_t width;
        int32_t height;
        int grey;
        JpegSubsampling subsampling;
        int least_markers;
    } cases[] = {
        {613, 3001, 0, kSubsampling444, 9},
        {613, 3001, 0, kSubsampling422, 9},
        {613, 3001, 0, kSubsampling420, 9},
        {613, 9001, 1, kSubsampling444, 9},
        {37, 23, 0, kSubsampling420, 0},
    };
    WorkPool* shared = nullptr;
    ASSERT_TRUE(StartWorkPool(4, &shared));
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.width << " x " << test.height << (test.grey ? " grey" : " colour")
                                        << " subsampling " << test.subsampling);
        const Bytes pixels = NoisyPicture(test.width, test.height, test.grey ? 1 : 3);
        const Bytes alone = WriteThroughCodec(pixels, test.width, test.height, test.grey, test.subsampling, 1, nullptr);
        const unsigned interval = RestartInterval(alone);
        EXPECT_EQ(test.least_markers == 0, interval == 0);
        EXPECT_GE(RestartMarkers(alone), test.least_markers);
        EXPECT_EQ(alone, WholeEncoding(pixels, test.width, test.height, test.grey, test.subsampling, interval));
        EXPECT_EQ(alone, WriteThroughCodec(pixels, test.width, test.height, test.grey, test.subsampling, 7, nullptr));
        EXPECT_EQ(alone, WriteThroughCodec(pixels, test.width, test.height, test.grey, test.subsampling, 0, shared));
    }
    StopWorkPool(shared);
}

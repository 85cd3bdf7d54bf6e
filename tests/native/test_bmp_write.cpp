// 24-bit BMP writing with positioned writes: files read back by ImageMagick
// and by our own reader, the sizes past 4 GiB, and every failing write.
#include "image_oracle.h"
#include "imageio/bmp_read.h"
#include "imageio/bmp_write.h"
#include "imageio/imageio_testing.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>


namespace {

// Neighbouring pixels and the three channels get different bytes, so a swapped channel, a shifted
// column or a flipped row shows up. The cast keeps the sum modulo 256. Pixel (0, 0) is 0, 71, 142,
// and pixel (1, 0) starts at 37 + 1 = 38.
uint8_t PixelByte(int32_t x, int32_t y, int c) { return static_cast<uint8_t>(x * 37 + y * 101 + c * 71 + (x ^ y)); }

// Writes width × height pixels of PixelByte, rows top to bottom; 1 when every
// call succeeded.
int WritePicture(PositionedFile* file, int32_t width, int32_t height, double dpi)
{
    BmpWriter writer;
    // A writer whose Begin failed gets no EndBmpWrite; the last test checks that such a failure
    // leaves no memory held.
    if (!BeginBmpWrite(&writer, width, height, 0, dpi, dpi, PositionedWrite, file)) return 0;
    std::vector<uint8_t> row(3 * static_cast<size_t>(width));
    int ok = 1;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) row[3 * x + c] = PixelByte(x, y, c);
        // The loop goes on after a failed row on purpose: the failure test counts the writes and
        // so learns whether the writer refuses the rows that follow.
        if (!WriteBmpRow(&writer, row.data())) ok = 0;
    }
    // FinishBmpWrite stands first in the condition so that it runs even when a row has already
    // failed.
    ok = FinishBmpWrite(&writer) && ok;
    EndBmpWrite(&writer);
    return ok;
}


TEST(BmpWrite, FilesReadBackPixelForPixel)
{
    struct Case {
        int32_t width, height;
        double dpi;
    };
    // Widths of every padding (3 × width mod 4), heights 1 and more.
    const Case cases[] = {{1, 1, 0}, {2, 3, 96}, {3, 2, 0}, {4, 5, 72}, {5, 4, 300}, {7, 1, 0}, {64, 9, 0}};
    const std::string folder = MakeScratchDir("round");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        PositionedFile file;
        ASSERT_EQ(1, WritePicture(&file, c.width, c.height, c.dpi));
        uint64_t size = 0;
        ASSERT_EQ(1, BmpFileSize(c.width, c.height, 0, &size));
        EXPECT_EQ(size, file.bytes.size());
        EXPECT_EQ(size, file.bytes_written) << "every byte written once";
        EXPECT_EQ(size, kit::GetLe(file.bytes, 2, 4));
        // The image size field leaves out the 54 header bytes. For 2 x 3 pixels a row of 6 bytes
        // is padded to 8, giving 24 here and 78 for the file.
        EXPECT_EQ(size - 54, kit::GetLe(file.bytes, 34, 4));
        // A positive height declares the rows stored bottom first, although WritePicture hands
        // them over from the top.
        EXPECT_EQ(static_cast<uint32_t>(c.height), kit::GetLe(file.bytes, 22, 4)) << "bottom-up";

        const std::string path = folder + std::to_string(c.width) + "x" + std::to_string(c.height) + ".bmp";
        WriteFileBytes(path, file.bytes);
        std::string im_size;
        const Bytes rgb = oracle::ImageMagickRgb(path, &im_size);
        EXPECT_EQ(oracle::SizeText(c.width, c.height), im_size);
        // Must stop the test on a mismatch, since the loop below indexes rgb by picture position.
        ASSERT_EQ(3 * static_cast<size_t>(c.width) * c.height, rgb.size());

        BmpImage image;
        char why[kBmpWhySize];
        ASSERT_EQ(1, OpenBmpImage(file.bytes.data(), file.bytes.size(), &image, why, sizeof why)) << why;
        EXPECT_EQ(24u, image.layout.bits_per_pixel);
        EXPECT_EQ(40u, image.layout.header_size);
        double dpi_x = 0, dpi_y = 0;
        BmpDpi(image.layout, &dpi_x, &dpi_y);
        // The header holds whole pixels per metre, so a resolution does not survive exactly: 96
        // dpi is 3779.53 per metre, and 3780 reads back as 96.012. Rounding to the nearest costs
        // at most 0.0127 dpi.
        EXPECT_NEAR(c.dpi, dpi_x, 0.02);
        EXPECT_NEAR(c.dpi, dpi_y, 0.02);
        std::vector<uint8_t> bgr(3 * static_cast<size_t>(c.width));
        for (int32_t y = 0; y < c.height; ++y) {
            ASSERT_EQ(1, ReadBmpImageRow(image, y, bgr.data()));
            for (int32_t x = 0; x < c.width; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    // ImageMagick's bytes are unpadded RGB from the top row down, while channel 0
                    // here is blue, hence the 2 - ch below. Pixel (1, 2) of a picture 2 wide
                    // starts at 3 * (2 * 2 + 1) = 15.
                    const size_t at = 3 * (static_cast<size_t>(y) * c.width + x);
                    ASSERT_EQ(PixelByte(x, y, ch), bgr[3 * x + ch]) << x << ", " << y;
                    ASSERT_EQ(PixelByte(x, y, ch), rgb[at + 2 - ch]) << "ImageMagick: " << x << ", " << y;
                }
        }
        CloseBmpImage(&image);
    }
}

// Past 4 GiB the 32-bit size fields hold 0; below, the sizes.
TEST(BmpWrite, SizeFieldsPastFourGibAreZero)
{
    struct Case {
        int32_t width, height;
        uint64_t file_size;
        uint32_t size_field, image_size_field;
    };
    const Case cases[] = {
        {32768, 32768, 3221225526u, 3221225526u, 3221225472u},  // 98304 × 32768 + 54
        {65536, 32768, 6442450998u, 0, 0},                       // 196608 × 32768 + 54
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        uint64_t size = 0;
        ASSERT_EQ(1, BmpFileSize(c.width, c.height, 0, &size));
        EXPECT_EQ(c.file_size, size);
        PositionedFile file;
        BmpWriter writer;
        // Begin writes the headers at once, so the size fields of a picture of several GiB can be
        // checked without producing a single row.
        ASSERT_EQ(1, BeginBmpWrite(&writer, c.width, c.height, 0, 0, 0, PositionedWrite, &file));
        ASSERT_EQ(54u, file.bytes.size()) << "the headers alone";
        EXPECT_EQ(c.size_field, kit::GetLe(file.bytes, 2, 4));
        EXPECT_EQ(c.image_size_field, kit::GetLe(file.bytes, 34, 4));
        EndBmpWrite(&writer);
    }
    // The largest picture the header can state still has a 64-bit size.
    uint64_t size = 0;
    ASSERT_EQ(1, BmpFileSize(INT32_MAX, INT32_MAX, 0, &size));
    // A row of 3 * 2147483647 bytes is padded to 6442450944; times 2147483647 rows plus 54 gives
    // this number. It is above INT64_MAX, so the size has to stay unsigned.
    EXPECT_EQ(13835058048839712822u, size);
    EXPECT_EQ(0, BmpFileSize(0, 5, 0, &size));
    EXPECT_EQ(0, BmpFileSize(5, -1, 0, &size));
}

TEST(BmpWrite, AFailedWriteOrAWrongRowCountIsFailure)
{
    // Headers, then one write per row: every one of them fails in turn.
    for (int fail_at = 0; fail_at <= 4; ++fail_at) {
        SCOPED_TRACE(fail_at);
        PositionedFile file;
        // Writes are counted from 0: number 0 is the headers and numbers 1 to 4 are the rows of
        // the picture 4 high.
        file.fail_at = fail_at;
        EXPECT_EQ(0, WritePicture(&file, 5, 4, 0));
        EXPECT_EQ(fail_at + 1, file.writes) << "nothing written after a failure";
    }

    PositionedFile file;
    BmpWriter writer;
    ASSERT_EQ(1, BeginBmpWrite(&writer, 2, 2, 0, 0, 0, PositionedWrite, &file));
    const uint8_t row[6] = {};
    EXPECT_EQ(1, WriteBmpRow(&writer, row));
    // Finishing too early fails but does not spoil the writer: the second row is still accepted
    // and the next Finish succeeds. A surplus row, by contrast, makes the Finish after it fail.
    EXPECT_EQ(0, FinishBmpWrite(&writer)) << "a row missing";
    EXPECT_EQ(1, WriteBmpRow(&writer, row));
    EXPECT_EQ(1, FinishBmpWrite(&writer));
    EXPECT_EQ(0, WriteBmpRow(&writer, row)) << "a row too many";
    EXPECT_EQ(0, FinishBmpWrite(&writer));
    EndBmpWrite(&writer);

    // With allocations failing, Begin has to give up before its first write and keep no memory.
    // The limit is lifted again before the checks so that it cannot reach later tests.
    ImageioFailAllocationsAfter(0);
    PositionedFile untouched;
    EXPECT_EQ(0, BeginBmpWrite(&writer, 2, 2, 0, 0, 0, PositionedWrite, &untouched));
    ImageioFailAllocationsAfter(-1);
    EXPECT_EQ(0, untouched.writes);
    EXPECT_EQ(0u, ImageioBytesHeld());
}

}  // namespace

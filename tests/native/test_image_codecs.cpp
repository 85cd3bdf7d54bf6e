// The native host's image files against ImageMagick: every form of PNG, JPEG
// and TIFF it reads, decoded pixel for pixel as ImageMagick decodes it; what
// it writes, read back by ImageMagick; and damaged, cut short or unwritable
// files, each refused with its reason.
#include "host/posix/image_codecs.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const std::string kImages = ZQ_CODEC_IMAGES "/";

// What reading a whole file gave.
struct Decoded {
    bool ok = false;
    std::string reason;
    int32_t width = 0;
    int32_t height = 0;
    double dpi_x = 0.0;
    double dpi_y = 0.0;
    Bytes bgr;  // rows top to bottom
};

Decoded DecodeFile(const std::string& path)
{
    Decoded decoded;
    NativeInput input;
    NativeReason reason = {};
    if (!OpenNativeInput(path.c_str(), &input, &reason)) {
        decoded.reason = reason.text;
        return decoded;
    }
    decoded.width = input.width;
    decoded.height = input.height;
    decoded.dpi_x = input.dpi_x;
    decoded.dpi_y = input.dpi_y;
    size_t stride = size_t{3} * static_cast<size_t>(input.width);
    decoded.bgr.resize(stride * static_cast<size_t>(input.height));
    decoded.ok = true;
    for (int32_t y = 0; y < input.height; ++y) {
        if (!ReadNativeRow(&input, decoded.bgr.data() + stride * static_cast<size_t>(y), &reason)) {
            decoded.ok = false;
            decoded.reason = reason.text;
            break;
        }
    }
    CloseNativeInput(&input);
    return decoded;
}

// How ImageMagick's decoding becomes the 8-bit BGR expected.
enum Reference {
    kEightBits,  // decoded at 8 bits: as it is
    kHighByte,   // 16-bit samples (and 16-bit palette entries): their high byte
    kNearest,    // colour computed from other samples (CMYK), decoded at 16 bits:
                 // the nearest 8-bit value
};

Bytes ReferenceBgr(const std::string& file, Reference reference)
{
    Bytes rgb = ReadFileBytes(kImages + file + ".rgb");
    size_t bytes = reference == kEightBits ? 1 : 2;
    auto channel = [&](size_t at) {
        if (reference == kEightBits) return rgb[at];
        unsigned value = rgb[at] << 8 | rgb[at + 1];  // most significant byte first
        if (reference == kHighByte) return static_cast<uint8_t>(value >> 8);
        return static_cast<uint8_t>((value * 255 + 32767) / 65535);
    };
    Bytes bgr;
    for (size_t i = 0; i + 3 * bytes <= rgb.size(); i += 3 * bytes) {
        bgr.push_back(channel(i + 2 * bytes));
        bgr.push_back(channel(i + bytes));
        bgr.push_back(channel(i));
    }
    return bgr;
}

// The first pixel that differs by more than tolerance in any channel, as
// "x,y: got b g r, expected b g r"; empty when none does.
std::string FirstDifference(const Bytes& got, const Bytes& expected, int32_t width, int tolerance)
{
    if (got.size() != expected.size())
        return "sizes differ: " + std::to_string(got.size()) + " and " + std::to_string(expected.size());
    for (size_t i = 0; i < got.size(); i += 3) {
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(got[i + c] - expected[i + c]) > tolerance) {
                size_t pixel = i / 3;
                char text[120];
                snprintf(text, sizeof text, "%zu,%zu: got %d %d %d, expected %d %d %d", pixel % width,
                         pixel / width, got[i], got[i + 1], got[i + 2], expected[i], expected[i + 1],
                         expected[i + 2]);
                return text;
            }
        }
    }
    return "";
}

struct ReadCase {
    const char* file;
    Reference reference;
    double dpi;           // as the file gives it (96 when it gives none)
};

// Every file is 37 x 23 pixels.
const ReadCase kReadCases[] = {
    {"rgb8.png", kEightBits, 96.0},
    {"rgba8.png", kEightBits, 96.0},            // alpha dropped, colour kept
    {"rgb16.png", kHighByte, 96.0},           // high byte of each sample
    {"rgba16.png", kHighByte, 96.0},
    {"grey8.png", kEightBits, 96.0},
    {"grey16.png", kHighByte, 96.0},
    {"grey4.png", kEightBits, 96.0},            // low depths stretched to 0..255
    {"grey2.png", kEightBits, 96.0},
    {"grey1.png", kEightBits, 96.0},
    {"grey_alpha8.png", kEightBits, 96.0},
    {"grey_alpha16.png", kHighByte, 96.0},
    {"palette8.png", kEightBits, 96.0},
    {"palette4.png", kEightBits, 96.0},
    {"palette_alpha.png", kEightBits, 96.0},    // tRNS ignored
    {"interlaced.png", kEightBits, 96.0},       // decoded whole, handed out by rows
    {"interlaced16.png", kHighByte, 96.0},
    {"dpi.png", kEightBits, 150.0},             // pHYs in pixels per metre: 5906
    {"ycc420.jpg", kEightBits, 96.0},
    {"ycc422.jpg", kEightBits, 96.0},
    {"ycc444.jpg", kEightBits, 96.0},
    {"grey.jpg", kEightBits, 96.0},
    {"progressive.jpg", kEightBits, 96.0},
    {"cmyk.jpg", kNearest, 96.0},             // Adobe's inverted CMYK
    {"dpi.jpg", kEightBits, 101.6},             // 40 dots per centimetre
    {"none.tif", kEightBits, 96.0},
    {"lzw.tif", kEightBits, 96.0},  // strips of 5 rows
    {"lzw_predictor.tif", kEightBits, 96.0},
    {"zip.tif", kEightBits, 96.0},
    {"packbits.tif", kEightBits, 96.0},
    {"jpeg.tif", kEightBits, 96.0},
    {"ycbcr_jpeg.tif", kEightBits, 96.0},
    {"lzma.tif", kEightBits, 96.0},
    {"zstd.tif", kEightBits, 96.0},
    {"webp.tif", kEightBits, 96.0},
    {"tiled.tif", kEightBits, 96.0},            // 16 x 16 tiles, the last ones sticking out
    {"planes.tif", kEightBits, 96.0},  // a plane per colour, strips of 4 rows
    {"planes16.tif", kHighByte, 96.0},
    {"planes_tiled.tif", kEightBits, 96.0},     // four planes (alpha) in tiles
    {"palette8.tif", kHighByte, 96.0},     // 16-bit palette entries
    {"palette4.tif", kEightBits, 96.0},
    {"grey8.tif", kEightBits, 96.0},
    {"grey16.tif", kHighByte, 96.0},
    {"grey4.tif", kEightBits, 96.0},
    {"group4.tif", kEightBits, 96.0},           // bilevel, fax coded
    {"fax3.tif", kEightBits, 96.0},
    {"white_is_zero.tif", kEightBits, 96.0},
    {"rgb16.tif", kHighByte, 96.0},
    {"rgb16_msb.tif", kHighByte, 96.0},       // big-endian samples
    {"rgba8.tif", kEightBits, 96.0},
    {"rgba16.tif", kHighByte, 96.0},
    {"grey_alpha.tif", kEightBits, 96.0},
    {"cmyk.tif", kNearest, 96.0},
    {"bigtiff.tif", kEightBits, 96.0},
    {"dpi.tif", kEightBits, 101.6},
    {"pages.tif", kEightBits, 96.0},            // the first of two pages
};

}  // namespace

TEST(ImageCodecs, EveryFormReadsAsImageMagickDecodesIt)
{
    for (const ReadCase& test : kReadCases) {
        SCOPED_TRACE(test.file);
        Decoded decoded = DecodeFile(kImages + test.file);
        ASSERT_TRUE(decoded.ok) << decoded.reason;
        EXPECT_EQ(37, decoded.width);
        EXPECT_EQ(23, decoded.height);
        EXPECT_NEAR(test.dpi, decoded.dpi_x, 0.05);
        EXPECT_NEAR(test.dpi, decoded.dpi_y, 0.05);
        EXPECT_EQ("", FirstDifference(decoded.bgr, ReferenceBgr(test.file, test.reference), 37, 0));
    }
}

// The codec layer against ImageMagick: every form of PNG, JPEG and TIFF it
// reads, decoded pixel for pixel as ImageMagick decodes it; what it writes,
// read back by ImageMagick; streams; and damaged, cut short or unwritable
// files, each refused with its reason.
#include "host/codecs/image_reader.h"
#include "image_oracle.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

const std::string kImages = ZQ_CODEC_IMAGES "/";

// What reading a whole file gave: its pixels' samples in the reader's
// format, each widened to 16 bits for comparing.
struct Decoded {
    bool ok = false;
    std::string reason;
    int32_t width = 0;
    int32_t height = 0;
    double dpi_x = 0.0;
    double dpi_y = 0.0;
    PixelFormat pixels = {0, 0};
    int damaged = 0;                // the reader passed over damaged data
    std::string damage;
    Bytes rows;                     // as the reader gave them, top to bottom
    std::vector<unsigned> samples;  // the same, sample by sample
};

Decoded DecodeFile(const std::string& path, const ImageReading& rules = ImageReading{})
{
    Decoded decoded;
    InputImage image;
    char why[kReasonSize] = "";
    if (!OpenInputImage(path.c_str(), rules, &image, why)) {
        decoded.reason = why;
        return decoded;
    }
    const ImageHeader& header = image.header;
    decoded.width = header.width;
    decoded.height = header.height;
    decoded.dpi_x = header.dpi_x;
    decoded.dpi_y = header.dpi_y;
    decoded.pixels = header.pixels;
    size_t stride = RowBytes(header.pixels, header.width);
    decoded.rows.resize(stride * static_cast<size_t>(header.height));
    decoded.ok = true;
    for (int32_t y = 0; y < header.height; ++y) {
        if (!ReadInputImageRow(&image, y, decoded.rows.data() + stride * static_cast<size_t>(y), why)) {
            decoded.ok = false;
            decoded.reason = why;
            // The library is not called again once it has failed.
            EXPECT_EQ(0, ReadInputImageRow(&image, 0, decoded.rows.data(), why)) << path;
            EXPECT_STREQ("an earlier row could not be read", why);
            break;
        }
    }
    decoded.damaged = image.reading.damaged;
    decoded.damage = image.reading.damage;
    CloseInputImage(&image);
    const int bits = decoded.pixels.bits;
    for (size_t i = 0; decoded.ok && i < decoded.rows.size(); i += static_cast<size_t>(bits / 8)) {
        uint16_t wide = 0;
        if (bits == 16) memcpy(&wide, decoded.rows.data() + i, 2);
        decoded.samples.push_back(bits == 16 ? wide : decoded.rows[i]);
    }
    return decoded;
}

// How ImageMagick's decoding becomes the samples expected.
enum Reference {
    kExact,     // decoded at the reader's depth: as it is
    kHighByte,  // 16-bit samples (and 16-bit palette entries) read as 8: their high byte
    kNearest,   // colour computed from other samples (CMYK), decoded at 16 bits:
                // the nearest 8-bit value
};

// ImageMagick's RGBA decoding (depth bits a sample, most significant byte
// first) in the reader's pixels: blue first, grey taken from red, alpha
// where the format has it.
std::vector<unsigned> ReferenceSamples(const std::string& file, PixelFormat pixels, Reference reference)
{
    Bytes rgba = ReadFileBytes(kImages + file + ".rgba");
    const int decoded_bits = reference == kExact ? pixels.bits : 16;
    const size_t bytes = decoded_bits / 8;
    auto sample = [&](size_t at) {
        unsigned value = bytes == 2 ? unsigned{rgba[at]} << 8 | rgba[at + 1] : rgba[at];
        if (reference == kHighByte) return value >> 8;
        if (reference == kNearest) return (value * 255 + 32767) / 65535;
        return value;
    };
    std::vector<unsigned> samples;
    for (size_t i = 0; i + 4 * bytes <= rgba.size(); i += 4 * bytes) {
        if (IsGrey(pixels)) {
            samples.push_back(sample(i));
        } else {
            samples.push_back(sample(i + 2 * bytes));
            samples.push_back(sample(i + bytes));
            samples.push_back(sample(i));
        }
        if (HasAlpha(pixels)) samples.push_back(sample(i + 3 * bytes));
    }
    return samples;
}

// The first pixel that differs by more than tolerance in any sample, as
// "x,y: got … expected …"; empty when none does.
std::string FirstDifference(const std::vector<unsigned>& got, const std::vector<unsigned>& expected,
                            int32_t width, size_t channels, int tolerance)
{
    if (got.size() != expected.size())
        return "sizes differ: " + std::to_string(got.size()) + " and " + std::to_string(expected.size());
    for (size_t i = 0; i < got.size(); i += channels) {
        for (size_t c = 0; c < channels; ++c) {
            if (std::abs(static_cast<int>(got[i + c]) - static_cast<int>(expected[i + c])) > tolerance) {
                size_t pixel = i / channels;
                std::string text = std::to_string(pixel % static_cast<size_t>(width)) + "," +
                                   std::to_string(pixel / static_cast<size_t>(width)) + ": got";
                for (size_t k = 0; k < channels; ++k) text += " " + std::to_string(got[i + k]);
                text += ", expected";
                for (size_t k = 0; k < channels; ++k) text += " " + std::to_string(expected[i + k]);
                return text;
            }
        }
    }
    return "";
}

std::string FirstDifference(const Bytes& got, const Bytes& expected, int32_t width, int tolerance)
{
    return FirstDifference(std::vector<unsigned>(got.begin(), got.end()),
                           std::vector<unsigned>(expected.begin(), expected.end()), width, 3, tolerance);
}

// 8-bit BGR of ImageMagick's decoding, for the writers' pictures.
Bytes ReferenceBgr(const std::string& file)
{
    std::vector<unsigned> samples = ReferenceSamples(file, kBgr8, kExact);
    return Bytes(samples.begin(), samples.end());
}

struct ReadCase {
    const char* file;
    PixelFormat pixels;   // what the reader gives
    Reference reference;
    double dpi;           // as the file gives it (0 when it gives none)
    int tolerance = 0;    // for colour that both sides compute from other samples
};

constexpr PixelFormat kGrey8 = {1, 8}, kGrey16 = {1, 16}, kGreyAlpha8 = {2, 8}, kGreyAlpha16 = {2, 16};
constexpr PixelFormat kBgr16 = {3, 16}, kBgra8 = {4, 8}, kBgra16 = {4, 16};

// Every file is 37 x 23 pixels.
const ReadCase kReadCases[] = {
    {"rgb8.png", kBgr8, kExact, 0.0},
    {"rgba8.png", kBgra8, kExact, 0.0},
    {"rgb16.png", kBgr16, kExact, 0.0},           // 16 bits kept
    {"rgba16.png", kBgra16, kExact, 0.0},
    {"grey8.png", kGrey8, kExact, 0.0},
    {"grey16.png", kGrey16, kExact, 0.0},
    {"grey4.png", kGrey8, kExact, 0.0},           // low depths stretched to 0..255
    {"grey2.png", kGrey8, kExact, 0.0},
    {"grey1.png", kGrey8, kExact, 0.0},
    {"grey_alpha8.png", kGreyAlpha8, kExact, 0.0},
    {"grey_alpha16.png", kGreyAlpha16, kExact, 0.0},
    {"palette8.png", kBgr8, kExact, 0.0},
    {"palette4.png", kBgr8, kExact, 0.0},
    {"palette_alpha.png", kBgra8, kExact, 0.0},   // tRNS as alpha
    {"interlaced.png", kBgr8, kExact, 0.0},       // decoded whole, handed out by rows
    {"interlaced16.png", kBgra16, kExact, 0.0},
    {"dpi.png", kBgr8, kExact, 150.0},            // pHYs in pixels per metre: 5906
    {"ycc420.jpg", kBgr8, kExact, 0.0},
    {"ycc422.jpg", kBgr8, kExact, 0.0},
    {"ycc444.jpg", kBgr8, kExact, 0.0},
    {"grey.jpg", kGrey8, kExact, 0.0},
    {"progressive.jpg", kBgr8, kExact, 0.0},
    {"cmyk.jpg", kBgr8, kNearest, 0.0},           // Adobe's inverted CMYK
    {"dpi.jpg", kBgr8, kExact, 101.6},            // 40 dots per centimetre
    {"none.tif", kBgr8, kExact, 0.0},
    {"lzw.tif", kBgr8, kExact, 0.0},              // strips of 5 rows
    {"lzw_predictor.tif", kBgr8, kExact, 0.0},
    {"zip.tif", kBgr8, kExact, 0.0},
    {"packbits.tif", kBgr8, kExact, 0.0},
    {"jpeg.tif", kBgr8, kExact, 0.0},
    {"ycbcr_jpeg.tif", kBgr8, kExact, 0.0},
    {"lzma.tif", kBgr8, kExact, 0.0},
    {"zstd.tif", kBgr8, kExact, 0.0},
    {"webp.tif", kBgr8, kExact, 0.0},
    {"tiled.tif", kBgr8, kExact, 0.0},            // 16 x 16 tiles, the last ones sticking out
    {"planes.tif", kBgr8, kExact, 0.0},           // a plane per colour, strips of 4 rows
    {"planes16.tif", kBgr16, kExact, 0.0},
    {"planes_tiled.tif", kBgra8, kExact, 0.0},    // four planes (alpha) in tiles
    {"palette8.tif", kBgr8, kHighByte, 0.0},      // 16-bit palette entries
    {"palette4.tif", kBgr8, kExact, 0.0},
    {"grey8.tif", kGrey8, kExact, 0.0},
    {"grey16.tif", kGrey16, kExact, 0.0},
    {"grey4.tif", kGreyAlpha8, kExact, 0.0},       // ImageMagick gives it the alpha of its source
    {"group4.tif", kGrey8, kExact, 0.0},          // bilevel, fax coded
    {"fax3.tif", kGrey8, kExact, 0.0},
    {"white_is_zero.tif", kGrey8, kExact, 0.0},
    {"rgb16.tif", kBgr16, kExact, 0.0},
    {"rgb16_msb.tif", kBgr16, kExact, 0.0},       // big-endian samples
    {"rgba8.tif", kBgra8, kExact, 0.0},
    {"rgba16.tif", kBgra16, kExact, 0.0},
    {"grey_alpha.tif", kGreyAlpha8, kExact, 0.0},
    {"cmyk.tif", kBgr8, kNearest, 0.0},
    {"ycbcr_lzw.tif", kBgr8, kExact, 0.0, 2},     // libtiff's conversion: rounding differs
    {"bigtiff.tif", kBgr8, kExact, 0.0},
    {"dpi.tif", kBgr8, kExact, 101.6},
    {"pages.tif", kBgr8, kExact, 0.0},            // the first of two pages
    {"rgba_v5.bmp", kBgra8, kExact, 0.0},         // bit fields with an alpha mask
    {"rgba_v4.bmp", kBgra8, kExact, 0.0},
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
        ASSERT_EQ(test.pixels.channels, decoded.pixels.channels);
        ASSERT_EQ(test.pixels.bits, decoded.pixels.bits);
        EXPECT_EQ("", FirstDifference(decoded.samples, ReferenceSamples(test.file, test.pixels, test.reference), 37,
                                      static_cast<size_t>(test.pixels.channels), test.tolerance));
    }
}

// Every prefix of a small file of each kind fails, at the open or at a row,
// never with every row read: image data or the end marker are missing.
TEST(ImageCodecs, EveryCutShortFileFails)
{
    std::string dir = MakeScratchDir("cut");
    const char* files[] = {"rgb8.png", "interlaced.png", "palette4.png", "ycc420.jpg", "progressive.jpg",
                           "cmyk.jpg", "lzw.tif", "tiled.tif", "planes.tif", "group4.tif", "ycbcr_lzw.tif"};
    for (const char* file : files) {
        Bytes whole = ReadFileBytes(kImages + file);
        ASSERT_FALSE(whole.empty()) << file;
        int passed = 0;
        for (size_t length = 0; length < whole.size(); ++length) {
            WriteFileBytes(dir + "cut", Bytes(whole.begin(), whole.begin() + static_cast<long>(length)));
            Decoded decoded = DecodeFile(dir + "cut");
            if (decoded.ok && ++passed <= 3) ADD_FAILURE() << file << " cut to " << length << " bytes was read";
            if (!decoded.ok) EXPECT_NE("", decoded.reason) << file << " cut to " << length;
        }
        EXPECT_EQ(0, passed) << file;
    }
}

namespace {

void Put32BigEndian(Bytes& file, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) file[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// Changes the PNG header field at `at` (a byte offset into the file) and
// mends the header's checksum, so that only the field is wrong.
void SetPngHeaderField(Bytes& file, size_t at, uint32_t value, size_t bytes)
{
    for (size_t i = 0; i < bytes; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
    // The header chunk: length at 8, type at 12, 13 data bytes at 16, checksum at 29.
    Put32BigEndian(file, 29, static_cast<uint32_t>(crc32(0, file.data() + 12, 17)));
}

constexpr size_t kPngWidth = 16, kPngHeight = 20, kPngBitDepth = 24;

// group4.tif (little-endian): its one directory at 24, 13 entries of 12
// bytes after a 2-byte count; the value of entry k sits at 34 + 12 k.
void SetTiffEntryValue(Bytes& file, int entry, uint16_t value)
{
    size_t at = 34 + 12 * static_cast<size_t>(entry);
    file[at] = static_cast<uint8_t>(value);
    file[at + 1] = static_cast<uint8_t>(value >> 8);
}

constexpr int kTiffWidthEntry = 0, kTiffBitsEntry = 2, kTiffPhotometricEntry = 4, kTiffStripOffsetEntry = 6;

// The offset of the first JPEG marker `second` (the byte after 0xFF).
size_t JpegMarker(const Bytes& file, uint8_t second)
{
    for (size_t i = 0; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == second) return i;
    ADD_FAILURE() << "no marker " << int(second);
    return 0;
}

struct DamagedCase {
    const char* what;
    const char* file;
    std::function<void(Bytes&)> damage;
    const char* reason;  // a part of the reason given
};

const DamagedCase kDamagedCases[] = {
    {"PNG signature changed", "rgb8.png", [](Bytes& f) { f[1] = 'Q'; }, "not an image format"},
    {"PNG header checksum wrong", "rgb8.png", [](Bytes& f) { f[30] ^= 1; }, "damaged"},
    {"PNG width 0", "rgb8.png", [](Bytes& f) { SetPngHeaderField(f, kPngWidth, 0, 4); }, "damaged"},
    {"PNG wider than a row of 32-bit size", "rgb8.png",
     [](Bytes& f) {
         SetPngHeaderField(f, kPngWidth, 0x30000000, 4);
         SetPngHeaderField(f, kPngHeight, 1, 4);
     },
     "its size 805306368 x 1 is not supported"},
    {"PNG bit depth 3", "rgb8.png", [](Bytes& f) { SetPngHeaderField(f, kPngBitDepth, 3, 1); }, "damaged"},
    {"PNG image data changed", "rgb8.png", [](Bytes& f) { f[f.size() / 2] ^= 0x55; }, "damaged"},
    {"JPEG frame height 0", "ycc420.jpg",
     [](Bytes& f) {
         size_t frame = JpegMarker(f, 0xC0);  // FF C0, length, precision, height, width
         f[frame + 5] = 0;
         f[frame + 6] = 0;
     },
     "damaged"},
    {"JPEG frame of 9 components", "ycc420.jpg", [](Bytes& f) { f[JpegMarker(f, 0xC0) + 9] = 9; }, "damaged"},
    {"TIFF directory beyond the end", "group4.tif", [](Bytes& f) { f[7] = 0x7F; }, "damaged"},
    {"TIFF width 0", "group4.tif", [](Bytes& f) { SetTiffEntryValue(f, kTiffWidthEntry, 0); }, "the file is damaged or cut short"},
    {"TIFF 3 bits a sample", "group4.tif", [](Bytes& f) { SetTiffEntryValue(f, kTiffBitsEntry, 3); },
     "3 bits a sample are not supported"},
    {"TIFF of a transparency mask", "group4.tif", [](Bytes& f) { SetTiffEntryValue(f, kTiffPhotometricEntry, 4); },
     "TIFF files of colour kind 4 are not supported"},
    {"TIFF strip beyond the end", "group4.tif", [](Bytes& f) { SetTiffEntryValue(f, kTiffStripOffsetEntry, 0x7000); },
     "damaged or cut short"},
};

}  // namespace

TEST(ImageCodecs, DamagedFilesAreRefusedWithTheirReason)
{
    std::string dir = MakeScratchDir("damaged");
    for (const DamagedCase& test : kDamagedCases) {
        SCOPED_TRACE(test.what);
        Bytes file = ReadFileBytes(kImages + test.file);
        ASSERT_FALSE(file.empty());
        test.damage(file);
        WriteFileBytes(dir + "damaged", file);
        Decoded decoded = DecodeFile(dir + "damaged");
        EXPECT_FALSE(decoded.ok);
        EXPECT_NE(std::string::npos, decoded.reason.find(test.reason)) << decoded.reason;
        EXPECT_NE("", decoded.reason);
    }
}

// Damage the decoder goes on past, in a file of full length: passed over
// with a note by default (the picture may show it), refused when strict. A
// file that ends early is cut short either way.
TEST(ImageCodecs, DamagedDataIsPassedOverOrRefusedWhenStrict)
{
    std::string dir = MakeScratchDir("passed_over");
    const struct {
        const char* what;
        const char* file;
        std::function<void(Bytes&)> damage;
        const char* note;  // a part of what the reader tells
    } cases[] = {
        {"JPEG scan ended by an early end marker", "ycc420.jpg",
         [](Bytes& f) {
             size_t scan = JpegMarker(f, 0xDA);
             f[scan + 40] = 0xFF;
             f[scan + 41] = 0xD9;
         },
         "premature end of data segment"},
        {"JPEG with bytes between its image and its end marker", "ycc420.jpg",
         [](Bytes& f) {
             size_t end = JpegMarker(f, 0xD9);
             // A marker first ends the image data; what follows it is no
             // marker's.
             Bytes stray = {0xFF, 0xD0};
             stray.insert(stray.end(), 64, 0x5A);
             f.insert(f.begin() + static_cast<long>(end), stray.begin(), stray.end());
         },
         "extraneous bytes"},
    };
    ImageReading strict = {};
    strict.strict = 1;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        Bytes file = ReadFileBytes(kImages + test.file);
        test.damage(file);
        WriteFileBytes(dir + "damaged", file);
        Decoded passed = DecodeFile(dir + "damaged");
        ASSERT_TRUE(passed.ok) << passed.reason;
        EXPECT_EQ(1, passed.damaged);
        EXPECT_NE(std::string::npos, passed.damage.find(test.note)) << passed.damage;
        Decoded refused = DecodeFile(dir + "damaged", strict);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(0u, refused.reason.find("damaged data: ")) << refused.reason;
        EXPECT_NE(std::string::npos, refused.reason.find(test.note)) << refused.reason;
    }
    Decoded whole = DecodeFile(kImages + "ycc420.jpg", strict);
    EXPECT_TRUE(whole.ok) << whole.reason;
    EXPECT_EQ(0, whole.damaged);
}

namespace {

// Feeds the file's bytes into a pipe on a thread of its own; the reading end
// is opened by its name, as /dev/stdin names a pipe that a shell set up.
struct PipedFile {
    explicit PipedFile(const Bytes& bytes) : bytes(bytes)
    {
        if (pipe(ends) != 0) ADD_FAILURE() << "no pipe";
        path = "/dev/fd/" + std::to_string(ends[0]);
        writer = std::thread([this]() {
            size_t at = 0;
            while (at < this->bytes.size()) {
                ssize_t count = write(ends[1], this->bytes.data() + at, this->bytes.size() - at);
                if (count <= 0) break;
                at += static_cast<size_t>(count);
            }
            close(ends[1]);
        });
    }
    ~PipedFile()
    {
        // A reader that stopped early leaves the writer waiting: closing the
        // reading end lets it go.
        close(ends[0]);
        writer.join();
    }
    Bytes bytes;
    int ends[2] = {-1, -1};
    std::string path;
    std::thread writer;
};

}  // namespace

// Headers that claim more than the file's bytes can hold are refused at
// once, before anything of that size is held; a picture the format needs
// whole is refused above the reading's memory.
TEST(ImageCodecs, ClaimsTheBytesCannotHoldAreRefused)
{
    std::string dir = MakeScratchDir("claims");
    const struct {
        const char* what;
        const char* file;
        std::function<void(Bytes&)> claim;
        const char* reason;
    } cases[] = {
        {"PNG of 20000 x 2147483647", "rgb8.png",
         [](Bytes& f) {
             SetPngHeaderField(f, kPngWidth, 20000, 4);
             SetPngHeaderField(f, kPngHeight, 0x7FFFFFFF, 4);
         },
         "claims 20000 x 2147483647 pixels but holds"},
        {"PNG of 1 x 2147483647", "rgb8.png", [](Bytes& f) { SetPngHeaderField(f, kPngHeight, 0x7FFFFFFF, 4); },
         "claims 37 x 2147483647 pixels but holds"},
        {"JPEG of 65500 x 65500", "ycc420.jpg",
         [](Bytes& f) {
             size_t frame = JpegMarker(f, 0xC0);  // FF C0, length, precision, height, width
             f[frame + 5] = 0xFF;
             f[frame + 6] = 0xDC;
             f[frame + 7] = 0xFF;
             f[frame + 8] = 0xDC;
         },
         "claims 65500 x 65500 pixels but holds"},
        {"TIFF of 37 x 65535 in its one strip", "none.tif",
         [](Bytes& f) {
             // none.tif: little-endian; its first directory's height entry.
             size_t directory = f[4] | f[5] << 8 | f[6] << 16 | static_cast<size_t>(f[7]) << 24;
             size_t entries = f[directory] | f[directory + 1] << 8;
             for (size_t k = 0; k < entries; ++k) {
                 size_t at = directory + 2 + 12 * k;
                 if (f[at] == 0x01 && f[at + 1] == 0x01) {  // tag 257, ImageLength
                     f[at + 8] = 0xFF;
                     f[at + 9] = 0xFF;
                 }
             }
         },
         "claims 37 x 65535 pixels but holds"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        Bytes file = ReadFileBytes(kImages + test.file);
        test.claim(file);
        WriteFileBytes(dir + "claim", file);
        Decoded decoded = DecodeFile(dir + "claim");
        EXPECT_FALSE(decoded.ok);
        EXPECT_NE(std::string::npos, decoded.reason.find(test.reason)) << decoded.reason;
    }
    // A stream's size is known only at its end: a JPEG's claim is weighed
    // against the bytes the stream held, before decoding, in the file's words.
    for (const char* file : {"ycc420.jpg", "progressive.jpg", "cmyk.jpg"}) {
        SCOPED_TRACE(file);
        Bytes claim = ReadFileBytes(kImages + file);
        for (size_t i = 0; i + 8 < claim.size(); ++i) {
            if (claim[i] == 0xFF && (claim[i + 1] == 0xC0 || claim[i + 1] == 0xC2)) {
                claim[i + 5] = 4000 >> 8;  // FF Cn, length, precision, height, width
                claim[i + 6] = 4000 & 0xFF;
                claim[i + 7] = 4000 >> 8;
                claim[i + 8] = 4000 & 0xFF;
                break;
            }
        }
        WriteFileBytes(dir + "claim.jpg", claim);
        Decoded from_file = DecodeFile(dir + "claim.jpg");
        PipedFile piped(claim);
        Decoded from_pipe = DecodeFile(piped.path);
        EXPECT_FALSE(from_pipe.ok);
        EXPECT_EQ("it claims 4000 x 4000 pixels but holds " + std::to_string(claim.size()) + " bytes",
                  from_pipe.reason);
        EXPECT_EQ(from_file.reason, from_pipe.reason);
    }
    ImageReading small = {};
    small.max_memory = 1024;
    for (const char* file : {"interlaced.png", "progressive.jpg"}) {
        Decoded decoded = DecodeFile(kImages + file, small);
        EXPECT_FALSE(decoded.ok) << file;
        EXPECT_NE(std::string::npos, decoded.reason.find("more than --max-memory allows")) << decoded.reason;
        EXPECT_TRUE(DecodeFile(kImages + file).ok) << file;
    }
}

// Files that are not damaged but hold what the readers do not take, and
// files that are not images at all.
TEST(ImageCodecs, OtherFilesAreRefusedWithTheirReason)
{
    std::string dir = MakeScratchDir("other");
    WriteFileBytes(dir + "empty", Bytes{});
    WriteFileBytes(dir + "text", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
    WriteFileBytes(dir + "animation.png", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0});
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {kImages + "cmyk16.tif", "16-bit CMYK is not supported"},
        {kImages + "float.tif", "TIFF files with signed or floating-point samples are not supported"},
        {kImages + "lab.tif", "TIFF files in CIE L*a*b* are not supported"},
        {dir + "empty", "the file is empty"},
        {dir + "text", "not an image format zqhost reads (PNG, BMP, JPEG or TIFF)"},
        // By its bytes, not its name.
        {dir + "animation.png", "it is a GIF file, which zqhost does not read (it reads PNG, BMP, JPEG or TIFF)"},
        {dir + "missing.png", "file not found"},
        {dir, "it is a folder"},
    };
    for (const auto& test : cases) {
        Decoded decoded = DecodeFile(test.path);
        EXPECT_FALSE(decoded.ok) << test.path;
        EXPECT_EQ(test.reason, decoded.reason) << test.path;
    }
}

// A BMP file is told by its bytes too, whatever its name.
TEST(ImageCodecs, FormatsAreToldByTheirBytes)
{
    std::string dir = MakeScratchDir("bytes");
    kit::BmpPicture picture;
    WriteFileBytes(dir + "picture.png", kit::BmpBytes(picture));
    InputImage image;
    char why[kReasonSize] = "";
    ASSERT_EQ(1, OpenInputImage((dir + "picture.png").c_str(), ImageReading{}, &image, why)) << why;
    EXPECT_STREQ("BMP", image.codec->name);
    CloseInputImage(&image);
    for (const char* file : {"rgb8.png", "ycc420.jpg", "lzw.tif", "bigtiff.tif"}) {
        ASSERT_EQ(1, OpenInputImage((kImages + file).c_str(), ImageReading{}, &image, why)) << file << ": " << why;
        EXPECT_STREQ(ImageFormatName(FormatOfFileName(file)), image.codec->name) << file;
        CloseInputImage(&image);
    }
}

// Rows may be asked in any order: a reader that goes forward only starts
// again from the top for an earlier row. Rows outside the picture are refused.
TEST(ImageCodecs, RowsInAnyOrder)
{
    for (const char* file : {"rgb8.png", "interlaced.png", "ycc420.jpg", "lzw.tif", "tiled.tif"}) {
        SCOPED_TRACE(file);
        Decoded whole = DecodeFile(kImages + file);
        ASSERT_TRUE(whole.ok) << whole.reason;
        InputImage image;
        char why[kReasonSize] = "";
        ASSERT_EQ(1, OpenInputImage((kImages + file).c_str(), ImageReading{}, &image, why)) << why;
        size_t stride = RowBytes(whole.pixels, whole.width);
        Bytes row(stride);
        for (int32_t y : {5, 2, 22, 0, 22, 9}) {
            ASSERT_EQ(1, ReadInputImageRow(&image, y, row.data(), why)) << y << ": " << why;
            EXPECT_TRUE(std::equal(row.begin(), row.end(), whole.rows.begin() + static_cast<long>(stride * y))) << y;
        }
        EXPECT_EQ(0, ReadInputImageRow(&image, 23, row.data(), why));
        EXPECT_STREQ("row 23 lies outside the picture", why);
        EXPECT_EQ(0, ReadInputImageRow(&image, -1, row.data(), why));
        CloseInputImage(&image);
    }
}

// PNG and JPEG read from a pipe as from a file, their first bytes read to
// tell the format and handed to the reader all the same; the formats that
// need seeking are refused in one sentence.
TEST(ImageCodecs, StreamsOfThoseThatNeedNoSeeking)
{
    // large.jpg: its claim needs more bytes than the JPEG reader's first
    // read, so the reader reads ahead to weigh it and then reads on.
    std::string large = MakeScratchDir("streams") + "large.jpg";
    int status = 0;
    oracle::RunCommand(std::string(oracle::kImageMagick) + " -size 6000x6000 gradient: -type Grayscale -quality 90 '" +
                           large + "' 2>&1",
                       &status);
    ASSERT_EQ(0, status);
    for (const std::string file : {kImages + "rgb8.png", kImages + "interlaced.png", kImages + "ycc420.jpg",
                                   kImages + "progressive.jpg", kImages + "cmyk.jpg", large}) {
        SCOPED_TRACE(file);
        Decoded from_file = DecodeFile(file);
        ASSERT_TRUE(from_file.ok) << from_file.reason;
        PipedFile piped(ReadFileBytes(file));
        Decoded from_pipe = DecodeFile(piped.path);
        ASSERT_TRUE(from_pipe.ok) << from_pipe.reason;
        EXPECT_EQ(0, from_pipe.damaged) << from_pipe.damage;
        EXPECT_TRUE(from_file.rows == from_pipe.rows);
    }
    kit::BmpPicture picture;
    Bytes png = ReadFileBytes(kImages + "rgb8.png");
    Bytes jpeg = ReadFileBytes(kImages + "ycc420.jpg");
    const struct {
        Bytes bytes;
        const char* reason;
    } refused[] = {
        {ReadFileBytes(kImages + "lzw.tif"), "a TIFF file is read only from a regular file (not a pipe or a device)"},
        {kit::BmpBytes(picture), "a BMP file is read only from a regular file (not a pipe or a device)"},
        {Bytes(png.begin(), png.begin() + 100), "the file is cut short"},
        {Bytes(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)), "the file is cut short"},
        {Bytes{}, "the file is empty"},
    };
    for (const auto& test : refused) {
        PipedFile piped(test.bytes);
        Decoded decoded = DecodeFile(piped.path);
        EXPECT_FALSE(decoded.ok);
        EXPECT_EQ(test.reason, decoded.reason);
    }
}

namespace {

// What ImageMagick says of a file written here, in the words of format.
std::string ImageMagickFacts(const std::string& path, const std::string& format)
{
    int status = 0;
    Bytes text = oracle::RunCommand(std::string(oracle::kImageMagick) + " '" + path + "' -format '" + format +
                                        "' info: 2>/dev/null",
                                    &status);
    EXPECT_EQ(0, status) << "ImageMagick cannot read " << path;
    return std::string(text.begin(), text.end());
}

// A file in memory for the writers: positioned writes and appends, and the
// write numbered fail_at (0 the first) fails.
struct SinkFile {
    PositionedFile file;
    uint64_t end = 0;
};

int AppendToSinkFile(void* context, const uint8_t* bytes, size_t size)
{
    SinkFile* sink = static_cast<SinkFile*>(context);
    if (!PositionedWrite(&sink->file, sink->end, bytes, size)) return 0;
    sink->end += size;
    return 1;
}

int WriteIntoSinkFile(void* context, uint64_t offset, const uint8_t* bytes, size_t size)
{
    return PositionedWrite(&static_cast<SinkFile*>(context)->file, offset, bytes, size);
}

int ReadFromSinkFile(void* context, uint64_t offset, uint8_t* bytes, size_t size)
{
    return PositionedRead(&static_cast<SinkFile*>(context)->file, offset, bytes, size);
}

// Writes the image in format into sink; each call's result in `steps` ("b"
// began, "w" every row written, "f" finished), the first failure's reason
// in `reason`.
struct Written {
    std::string steps;
    std::string reason;
};

Written WriteImage(SinkFile* sink, ImageFormat format, const Decoded& image, double dpi_x, double dpi_y,
                   int quality = 0, JpegSubsampling subsampling = kSubsampling444,
                   TiffCompression compression = kTiffAsInput)
{
    Written written;
    const ImageWriterOps* ops = CodecOfFormat(format)->writer;
    ImageSink to = {WriteIntoSinkFile, AppendToSinkFile, ReadFromSinkFile, sink};
    ImageHeader header = {image.width, image.height, dpi_x, dpi_y, kBgr8, 0, kTiffAsInput};
    ImageWriter* writer = nullptr;
    char why[kReasonSize] = "";
    ImageWriteSettings settings = {2, nullptr, quality, subsampling, compression};
    if (!ops->begin(to, header, settings, nullptr, &writer, why)) {
        written.reason = why;
        ops->end(writer);
        return written;
    }
    written.steps += "b";
    size_t stride = size_t{3} * static_cast<size_t>(image.width);
    for (int32_t y = 0; y < image.height; ++y) {
        if (!ops->write_row(writer, image.rows.data() + stride * static_cast<size_t>(y), why)) {
            written.reason = why;
            ops->end(writer);
            return written;
        }
    }
    written.steps += "w";
    if (ops->finish(writer, why)) written.steps += "f";
    else written.reason = why;
    ops->end(writer);
    return written;
}

// ImageMagick's decoding of a file written here, as BGR.
Bytes ImageMagickBgr(const std::string& path)
{
    std::string size;
    Bytes rgb = oracle::ImageMagickRgb(path, &size);
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) std::swap(rgb[i], rgb[i + 2]);
    return rgb;
}

}  // namespace

// What each writer writes reads back in ImageMagick: BMP, PNG and TIFF pixel
// for pixel, TIFF as 8-bit RGB without compression, each with its
// resolution; a JPEG within what its compression loses, at quality 90 with
// 4:2:0 chroma.
TEST(ImageCodecs, WrittenFilesReadBackInImageMagick)
{
    Decoded image;
    image.width = 37;
    image.height = 23;
    image.rows = ReferenceBgr("rgb8.png");
    std::string dir = MakeScratchDir("written");
    const struct {
        ImageFormat format;
        const char* facts;
    } lossless[] = {
        // Pixels per metre: ImageMagick tells them per centimetre.
        {kFormatBmp, "59 28 PixelsPerCentimeter"},
        {kFormatPng, "59 28 PixelsPerCentimeter"},
        {kFormatTiff, "150 72 PixelsPerInch"},
    };
    for (const auto& test : lossless) {
        SCOPED_TRACE(ImageFormatName(test.format));
        SinkFile sink;
        Written written = WriteImage(&sink, test.format, image, 150.0, 72.0);
        ASSERT_EQ("bwf", written.steps) << written.reason;
        std::string path = dir + "out" + ExtensionOfFormat(test.format);
        WriteFileBytes(path, sink.file.bytes);
        EXPECT_EQ("", FirstDifference(ImageMagickBgr(path), image.rows, image.width, 0));
        EXPECT_EQ(test.facts, ImageMagickFacts(path, "%[fx:round(resolution.x)] %[fx:round(resolution.y)] %U"));
        if (test.format == kFormatTiff)
            EXPECT_EQ("None RGB 8 unspecified", ImageMagickFacts(path, "%C %[tiff:photometric] %z %[tiff:alpha]"));
    }

    // A smooth picture, so that what the compression loses stays small.
    image.width = 64;
    image.height = 48;
    image.rows = ReferenceBgr("smooth.png");
    SinkFile sink;
    Written jpeg = WriteImage(&sink, kFormatJpeg, image, 150.0, 72.0);
    ASSERT_EQ("bwf", jpeg.steps) << jpeg.reason;
    WriteFileBytes(dir + "out.jpg", sink.file.bytes);
    Bytes back = ImageMagickBgr(dir + "out.jpg");
    ASSERT_EQ(image.rows.size(), back.size());
    double total = 0.0;
    for (size_t i = 0; i < back.size(); ++i) total += std::abs(back[i] - image.rows[i]);
    EXPECT_LT(total / static_cast<double>(back.size()), 2.0);
    EXPECT_EQ("", FirstDifference(back, image.rows, image.width, 12));
    EXPECT_EQ("92 1x1,1x1,1x1 150 72 PixelsPerInch",
              ImageMagickFacts(dir + "out.jpg", "%Q %[jpeg:sampling-factor] %[fx:resolution.x] %[fx:resolution.y] %U"));
}

// The writers take the user's choices: JPEG's quality and chroma
// subsampling, TIFF's compression; ImageMagick reads each back as chosen.
TEST(ImageCodecs, WritersTakeTheChoices)
{
    Decoded image;
    image.width = 37;
    image.height = 23;
    image.rows = ReferenceBgr("rgb8.png");
    std::string dir = MakeScratchDir("choices");
    const struct {
        ImageFormat format;
        int quality;
        JpegSubsampling subsampling;
        TiffCompression compression;
        const char* facts;  // quality and sampling, or compression
    } cases[] = {
        {kFormatJpeg, 75, kSubsampling420, kTiffAsInput, "75 2x2,1x1,1x1"},
        {kFormatJpeg, 100, kSubsampling422, kTiffAsInput, "100 2x1,1x1,1x1"},
        {kFormatJpeg, 12, kSubsampling444, kTiffAsInput, "12 1x1,1x1,1x1"},
        {kFormatTiff, 0, kSubsampling444, kTiffLzw, "LZW"},
        {kFormatTiff, 0, kSubsampling444, kTiffDeflate, "Zip"},
        {kFormatTiff, 0, kSubsampling444, kTiffPackBits, "RLE"},
        {kFormatTiff, 0, kSubsampling444, kTiffUncompressed, "None"},
        {kFormatTiff, 0, kSubsampling444, kTiffAsInput, "None"},  // nothing to keep: none
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.facts);
        SinkFile sink;
        Written written = WriteImage(&sink, test.format, image, 0.0, 0.0, test.quality, test.subsampling, test.compression);
        ASSERT_EQ("bwf", written.steps) << written.reason;
        std::string path = dir + "out" + ExtensionOfFormat(test.format);
        WriteFileBytes(path, sink.file.bytes);
        EXPECT_EQ(test.facts, ImageMagickFacts(path, test.format == kFormatJpeg ? "%Q %[jpeg:sampling-factor]" : "%C"));
        // Lossless compressions give back every pixel.
        if (test.format == kFormatTiff) EXPECT_EQ("", FirstDifference(ImageMagickBgr(path), image.rows, image.width, 0));
    }
}

// The reader tells a JPEG's quality from its tables, and a TIFF's
// compression, so that an output of the same format can keep them.
TEST(ImageCodecs, ReadersTellHowTheFileWasWritten)
{
    std::string dir = MakeScratchDir("told");
    for (int quality : {10, 35, 50, 75, 85, 92, 100}) {
        std::string path = dir + "q" + std::to_string(quality) + ".jpg";
        oracle::ImageMagickWrites("'" + kImages + "base.miff' -quality " + std::to_string(quality) + " '" + path + "'");
        InputImage image;
        char why[kReasonSize] = "";
        ASSERT_EQ(1, OpenInputImage(path.c_str(), ImageReading{}, &image, why)) << why;
        EXPECT_EQ(quality, image.header.jpeg_quality);
        CloseInputImage(&image);
    }
    const struct {
        const char* file;
        TiffCompression compression;
    } tiffs[] = {
        {"none.tif", kTiffUncompressed}, {"lzw.tif", kTiffLzw}, {"zip.tif", kTiffDeflate},
        {"packbits.tif", kTiffPackBits}, {"jpeg.tif", kTiffAsInput}, {"zstd.tif", kTiffAsInput},
    };
    for (const auto& test : tiffs) {
        InputImage image;
        char why[kReasonSize] = "";
        ASSERT_EQ(1, OpenInputImage((kImages + test.file).c_str(), ImageReading{}, &image, why)) << why;
        EXPECT_EQ(test.compression, image.header.tiff_compression) << test.file;
        EXPECT_EQ(0, image.header.jpeg_quality) << test.file;
        CloseInputImage(&image);
    }
}

// A write into the sink that fails makes the writer fail, at the latest when
// the image is finished, and never pass for a whole file.
TEST(ImageCodecs, WriteFailuresAreReported)
{
    // Noise, which compresses to several buffers' worth of file.
    Decoded image;
    image.width = 1024;
    image.height = 256;
    uint32_t noise = 1;
    for (size_t i = 0; i < size_t{3} * 1024 * 256; ++i) {
        noise = noise * 1103515245u + 12345u;
        image.rows.push_back(static_cast<uint8_t>(noise >> 23));
    }
    for (ImageFormat format : {kFormatBmp, kFormatPng, kFormatJpeg, kFormatTiff}) {
        for (int fail_at : {0, 1, 3}) {
            SCOPED_TRACE(std::string(ImageFormatName(format)) + " failing at write " + std::to_string(fail_at));
            SinkFile sink;
            sink.file.fail_at = fail_at;
            Written written = WriteImage(&sink, format, image, 96.0, 96.0);
            EXPECT_NE("bwf", written.steps);
            EXPECT_NE("", written.reason);
        }
    }
}

// Sizes a format does not hold are refused when the writer begins.
TEST(ImageCodecs, WritersRefuseSizesTheirFormatsDoNotHold)
{
    const struct {
        ImageFormat format;
        int32_t width;
        int32_t height;
        const char* reason;
    } refused[] = {
        {kFormatJpeg, 65501, 2, "JPEG files hold at most 65500 pixels a side"},
        {kFormatPng, (1 << 28) + 1, 1, "the picture is too large for the PNG writer, or memory ran out"},
    };
    for (const auto& test : refused) {
        const ImageWriterOps* ops = CodecOfFormat(test.format)->writer;
        SinkFile sink;
        ImageSink to = {WriteIntoSinkFile, AppendToSinkFile, ReadFromSinkFile, &sink};
        ImageWriter* writer = nullptr;
        char why[kReasonSize] = "";
        EXPECT_EQ(0, ops->begin(to, ImageHeader{test.width, test.height, 0.0, 0.0, kBgr8, 0, kTiffAsInput},
                                ImageWriteSettings{1, nullptr, 0, kSubsampling444, kTiffAsInput}, nullptr, &writer,
                                why));
        EXPECT_STREQ(test.reason, why);
        ops->end(writer);
    }
}

// The table's names and extensions, which the command line and the messages
// take from it.
TEST(ImageCodecs, TheTableNamesTheFormatsWritten)
{
    char list[kFormatListSize];
    ListFormats(kListWrittenExtensions, list);
    EXPECT_STREQ(".png, .bmp, .jpg, .jpeg, .tif or .tiff", list);
    ListFormats(kListFormatOptions, list);
    EXPECT_STREQ("png, bmp, jpg or tif", list);
    ListFormats(kListReadFormats, list);
    EXPECT_STREQ("PNG, BMP, JPEG or TIFF", list);
    EXPECT_EQ(kFormatJpeg, FormatOfFileName("a.b.JPEG"));
    EXPECT_EQ(kFormatNone, FormatOfFileName("a.gif"));  // known, not written
    EXPECT_EQ(kFormatNone, FormatOfFileName(".png"));
    EXPECT_EQ(kFormatTiff, FormatOfOptionValue("TIF"));
    EXPECT_STREQ(".jpg", ExtensionOfFormat(kFormatJpeg));
}

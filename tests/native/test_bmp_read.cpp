// BMP reading from bytes: files ImageMagick writes in every form, read pixel
// for pixel against ImageMagick's own decoding; forms it does not write made
// from its files by moving their bytes; hand-made RLE data; hostile and cut
// files, which are refused with a reason or read within their bytes.
#include "fuzz/hostile_patterns.h"
#include "image_oracle.h"
#include "imageio/bmp_read.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// The file's bytes in a block of exactly their size, so that the sanitizer
// sees any read past the end.
struct ExactBytes {
    std::unique_ptr<uint8_t[]> data;
    size_t size;
};

ExactBytes Exact(const Bytes& bytes, size_t size)
{
    ExactBytes exact{std::unique_ptr<uint8_t[]>(new uint8_t[size > 0 ? size : 1]), size};
    if (size > 0) memcpy(exact.data.get(), bytes.data(), size);
    return exact;
}

// Every row of the file read through OpenBmpImage, top row first, as RGB
// (the oracle's order). Empty when the file is refused; the reason in *why.
Bytes ReadAllRgb(const Bytes& file, size_t size, std::string* why, int32_t* width = nullptr,
                 int32_t* height = nullptr)
{
    ExactBytes exact = Exact(file, size);
    BmpImage image;
    char reason[kBmpWhySize] = "unset";
    if (!OpenBmpImage(exact.data.get(), exact.size, &image, reason, sizeof reason)) {
        *why = reason;
        return {};
    }
    const int32_t w = image.layout.width;
    const int32_t h = image.layout.height;
    if (width) *width = w;
    if (height) *height = h;
    Bytes rgb;
    std::vector<uint8_t> bgr(3 * static_cast<size_t>(w) + 3, 0xEE);
    for (int32_t row = 0; row < h; ++row) {
        EXPECT_EQ(1, ReadBmpImageRow(image, row, bgr.data()));
        EXPECT_EQ(0xEE, bgr[3 * static_cast<size_t>(w)]) << "written past the row";
        for (int32_t x = 0; x < w; ++x) {
            rgb.push_back(bgr[3 * x + 2]);
            rgb.push_back(bgr[3 * x + 1]);
            rgb.push_back(bgr[3 * x]);
        }
    }
    EXPECT_EQ(0, ReadBmpImageRow(image, h, bgr.data()));
    EXPECT_EQ(0, ReadBmpImageRow(image, -1, bgr.data()));
    CloseBmpImage(&image);
    why->clear();
    return rgb;
}

// Forms ImageMagick does not write, made from its files. Each keeps the picture.
using Reshape = std::function<Bytes(Bytes)>;

// Rows stored top row first, and the height negated.
Bytes TopDown(Bytes file)
{
    const uint32_t offset = kit::GetLe(file, 10, 4);
    const auto width = static_cast<int32_t>(kit::GetLe(file, 18, 4));
    const auto height = static_cast<int32_t>(kit::GetLe(file, 22, 4));
    const uint32_t bits = file[28] | file[29] << 8;
    const size_t stride = (static_cast<size_t>(bits) * width + 31) / 32 * 4;
    Bytes out = file;
    for (int32_t r = 0; r < height; ++r)
        memcpy(&out[offset + stride * r], &file[offset + stride * (height - 1 - r)], stride);
    kit::PutLe(out, 22, 4, static_cast<uint32_t>(-height));
    return out;
}

// A 124-byte header cut to its first `kept` bytes, declared as `size`: 108
// (the fourth version), 56 and 52 (the masks inside), or 40 with kept = 52
// (the three masks then follow the header, where a 40-byte file has them).
Reshape ShortHeader(uint32_t kept, uint32_t size)
{
    return [kept, size](Bytes file) {
        EXPECT_EQ(124u, kit::GetLe(file, 14, 4));
        const uint32_t removed = 124 - kept;
        file.erase(file.begin() + 14 + kept, file.begin() + 14 + 124);
        kit::PutLe(file, 14, 4, size);
        kit::PutLe(file, 10, 4, kit::GetLe(file, 10, 4) - removed);
        kit::PutLe(file, 2, 4, static_cast<uint32_t>(file.size()));
        return file;
    };
}

// Unused bytes between the colour table and the rows.
Bytes GapBeforeRows(Bytes file)
{
    const uint32_t offset = kit::GetLe(file, 10, 4);
    file.insert(file.begin() + offset, 10, 0xA5);
    kit::PutLe(file, 10, 4, offset + 10);
    return file;
}

// Bit fields declared as plain BI_RGB: at 16 bits 5-5-5 and at 32 bits
// 8-8-8 are the masks BI_RGB means.
Bytes PlainRgb(Bytes file)
{
    kit::PutLe(file, 30, 4, 0);
    return file;
}

// A picture with many colours, fine lines and flat areas, 37 × 23 (rows of
// every padding), unless the case names its own.
const char kPicture[] =
    "-size 37x23 xc: -sparse-color bilinear 0,0,red,36,0,yellow,0,22,blue,36,22,white "
    "-fill black -draw 'line 0,0 36,22' -fill 'rgb(10,200,30)' -draw 'rectangle 5,5 9,8'";

TEST(BmpRead, EveryFormReadsAsImageMagickDecodesIt)
{
    struct Case {
        const char* label;
        const char* picture;    // null: kPicture
        const char* arguments;  // ImageMagick's form and output prefix
        uint32_t header_size, bits, compression;  // of the file read
        Reshape reshape;        // null: the file as ImageMagick wrote it
    };
    const Case cases[] = {
        {"1: 1 bit", nullptr, "-type bilevel BMP3:", 40, 1, 0, nullptr},
        {"2: 1 bit, 1 wide", "-size 1x9 gradient:", "-type bilevel BMP3:", 40, 1, 0, nullptr},
        {"3: 1 bit, 33 wide", "-size 33x4 pattern:checkerboard", "-type bilevel BMP3:", 40, 1, 0, nullptr},
        {"4: 4 bits", nullptr, "-colors 12 -type palette BMP3:", 40, 4, 0, nullptr},
        {"5: 8 bits", nullptr, "-colors 200 -type palette -compress none BMP3:", 40, 8, 0, nullptr},
        {"6: 24 bits", nullptr, "-type truecolor BMP3:", 40, 24, 0, nullptr},
        {"7: 24 bits, 1 x 1", "-size 1x1 xc:'rgb(1,2,3)'", "-type truecolor BMP3:", 40, 24, 0, nullptr},
        {"8: RLE8", nullptr, "-colors 200 -type palette -compress rle BMP3:", 40, 8, 1, nullptr},
        {"9: RLE8, few colours", nullptr, "-colors 12 -type palette -compress rle BMP3:", 40, 8, 1, nullptr},
        {"10: core header, 1 bit", nullptr, "-type bilevel BMP2:", 12, 1, 0, nullptr},
        {"11: core header, 4 bits", nullptr, "-colors 12 -type palette BMP2:", 12, 4, 0, nullptr},
        {"12: core header, 8 bits", nullptr, "-colors 200 -type palette BMP2:", 12, 8, 0, nullptr},
        {"13: core header, 24 bits", nullptr, "-type truecolor BMP2:", 12, 24, 0, nullptr},
        {"14: fifth header, 24 bits", nullptr, "-type truecolor BMP:", 124, 24, 0, nullptr},
        {"15: fifth header, 4 bits", nullptr, "-colors 12 -type palette BMP:", 124, 4, 0, nullptr},
        {"16: 32 bits with alpha, dropped", nullptr, "-alpha set -channel A -fx 'i/w' +channel BMP:", 124, 32, 3,
         nullptr},
        {"17: 16 bits 5-6-5", nullptr, "-alpha off -define bmp:subtype=RGB565 BMP:", 124, 16, 3, nullptr},
        {"18: 16 bits 5-5-5", nullptr, "-alpha off -define bmp:subtype=RGB555 BMP:", 124, 16, 3, nullptr},
        {"19: 16 bits 1-5-5-5", nullptr, "-alpha set -define bmp:subtype=ARGB1555 BMP:", 124, 16, 3, nullptr},
        {"20: fourth header", nullptr, "-type truecolor BMP:", 108, 24, 0, ShortHeader(108, 108)},
        {"21: 56-byte header, 32 bits", nullptr, "-alpha set BMP:", 56, 32, 3, ShortHeader(56, 56)},
        {"22: 52-byte header, 5-6-5", nullptr, "-alpha off -define bmp:subtype=RGB565 BMP:", 52, 16, 3,
         ShortHeader(52, 52)},
        {"23: masks after a 40-byte header", nullptr, "-alpha off -define bmp:subtype=RGB565 BMP:", 40, 16, 3,
         ShortHeader(52, 40)},
        {"24: 32 bits, plain", nullptr, "-alpha set BMP:", 124, 32, 0, PlainRgb},
        {"25: 16 bits, plain", nullptr, "-alpha off -define bmp:subtype=RGB555 BMP:", 124, 16, 0, PlainRgb},
        {"26: top-down, 24 bits", nullptr, "-type truecolor BMP3:", 40, 24, 0, TopDown},
        {"27: top-down, 1 bit", nullptr, "-type bilevel BMP3:", 40, 1, 0, TopDown},
        {"28: top-down, 32 bits", nullptr, "-alpha set BMP:", 124, 32, 3, TopDown},
        {"29: a gap before the rows", nullptr, "-colors 200 -type palette -compress none BMP3:", 40, 8, 0,
         GapBeforeRows},
    };
    const std::string folder = MakeScratchDir("forms");
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = folder + std::to_string(++index) + ".bmp";
        oracle::ImageMagickWrites(std::string(c.picture ? c.picture : kPicture) + " " + c.arguments + "'" + path +
                                  "'");
        std::string size;
        const Bytes expected = oracle::ImageMagickRgb(path, &size);
        Bytes file = ReadFileBytes(path);
        if (c.reshape) file = c.reshape(file);
        ASSERT_GE(file.size(), 34u);
        EXPECT_EQ(c.header_size, kit::GetLe(file, 14, 4));
        const uint32_t bits = c.header_size == 12 ? file[24] : file[28];
        EXPECT_EQ(c.bits, bits);
        if (c.header_size != 12) EXPECT_EQ(c.compression, kit::GetLe(file, 30, 4));

        std::string why;
        int32_t width = 0, height = 0;
        const Bytes rgb = ReadAllRgb(file, file.size(), &why, &width, &height);
        EXPECT_EQ("", why);
        EXPECT_EQ(size, oracle::SizeText(width, height));
        ASSERT_EQ(expected.size(), rgb.size());
        for (size_t i = 0; i < rgb.size(); i += 3) {
            const size_t pixel = i / 3;
            ASSERT_TRUE(memcmp(&expected[i], &rgb[i], 3) == 0)
                << "pixel " << pixel % width << ", " << pixel / width << ": " << int(rgb[i]) << " "
                << int(rgb[i + 1]) << " " << int(rgb[i + 2]) << " for " << int(expected[i]) << " "
                << int(expected[i + 1]) << " " << int(expected[i + 2]);
        }
    }
}

// A bitmap file with a 40-byte header built byte by byte: pixel data as
// given, a 16-entry (or `entries`) colour table with entry i = red 16 i,
// green 255 - 16 i, blue 7 i.
Bytes HandMadeBmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression, const Bytes& pixels,
                  uint32_t entries = 16)
{
    const uint32_t offset = 54 + 4 * entries;
    Bytes file(offset, 0);
    file[0] = 'B';
    file[1] = 'M';
    kit::PutLe(file, 2, 4, static_cast<uint32_t>(offset + pixels.size()));
    kit::PutLe(file, 10, 4, offset);
    kit::PutLe(file, 14, 4, 40);
    kit::PutLe(file, 18, 4, static_cast<uint32_t>(width));
    kit::PutLe(file, 22, 4, static_cast<uint32_t>(height));
    file[26] = 1;
    file[28] = static_cast<uint8_t>(bits);
    file[29] = static_cast<uint8_t>(bits >> 8);
    kit::PutLe(file, 30, 4, compression);
    kit::PutLe(file, 34, 4, static_cast<uint32_t>(pixels.size()));
    kit::PutLe(file, 46, 4, entries);
    for (uint32_t i = 0; i < entries; ++i) {
        file[54 + 4 * i] = static_cast<uint8_t>(7 * i);
        file[54 + 4 * i + 1] = static_cast<uint8_t>(255 - 16 * i);
        file[54 + 4 * i + 2] = static_cast<uint8_t>(16 * i);
    }
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// The picture's colour indexes, as ReadAllRgb's RGB turned back through the
// hand-made table; '?' for a colour the table does not hold.
std::vector<std::string> IndexRows(const Bytes& rgb, int32_t width)
{
    std::vector<std::string> rows;
    for (size_t at = 0; at < rgb.size(); at += 3 * static_cast<size_t>(width)) {
        std::string row;
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = &rgb[at + 3 * static_cast<size_t>(x)];
            char c = '?';
            for (int i = 0; i < 16; ++i)
                if (p[0] == 16 * i && p[1] == 255 - 16 * i && p[2] == 7 * i) c = "0123456789ABCDEF"[i];
            if (c == '?' && p[0] == 0 && p[1] == 0 && p[2] == 0) c = 'k';  // black
            row += c;
        }
        rows.push_back(row);
    }
    return rows;
}

// RLE data of both kinds with every code: runs, literal runs of odd length
// (padded), a delta, line ends, the end mark; a run that passes the row's end
// (ImageMagick's own writer encodes the row padding so) loses its extra
// pixels. ImageMagick decodes the same files as a second oracle.
TEST(BmpRead, RunLengthDataDecodesEveryCode)
{
    struct Case {
        const char* label;
        uint16_t bits;
        uint32_t compression;
        Bytes data;  // from the bottom row up
        std::vector<std::string> indexes;  // top row first
    };
    const Case cases[] = {
        {"1: RLE4",
         4,
         2,
         {5, 0x12, 0, 0,                          // bottom: 1 2 1 2 1, line end
          0, 5, 0x34, 0x56, 0x70, 0, 1, 0x8F, 0, 0,  // literal 3 4 5 6 7 (padded), run of 8
          0, 2, 1, 0, 3, 0xAB, 0, 0, 0, 1},       // delta right 1, run A B A, line end, end mark
         {"0ABA00", "345678", "121210"}},
        {"2: RLE8 with a delta up",
         8,
         1,
         {3, 7, 0, 2, 1, 1,                // bottom: 7 7 7, delta to column 4 one row up
          2, 9, 0, 0,                      // 9 9 at columns 4, 5, line end
          0, 3, 1, 2, 3, 0, 0, 0, 0, 1},   // literal 1 2 3 (padded), line end, end mark
         {"123000", "000099", "777000"}},
        {"3: RLE8 run past the row's end",
         8,
         1,
         {8, 5, 0, 0, 0, 7, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 1},
         {"123456", "555555"}},
    };
    const std::string folder = MakeScratchDir("rle");
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto height = static_cast<int32_t>(c.indexes.size());
        const Bytes file = HandMadeBmp(6, height, c.bits, c.compression, c.data);
        std::string why;
        const Bytes rgb = ReadAllRgb(file, file.size(), &why);
        EXPECT_EQ("", why);
        EXPECT_EQ(c.indexes, IndexRows(rgb, 6));

        const std::string path = folder + std::to_string(++index) + ".bmp";
        WriteFileBytes(path, file);
        std::string size;
        EXPECT_EQ(oracle::ImageMagickRgb(path, &size), rgb);
    }
}

// Headers the reader refuses, each with the words of its reason; the base is
// the shared hostile kit's 8-bit file.
TEST(BmpRead, RefusedHeadersSayWhy)
{
    using hostile::Patched;
    const Bytes base = hostile::Base8();
    const Bytes bit_fields = Patched(
        hostile::BitmapFile(3, 2, 16, 3, 0, [](int32_t, int32_t) { return 0u; }), hostile::kCompressionAt, 4, 3);
    struct Case {
        const char* label;
        Bytes file;
        const char* reason;
    };
    const Case cases[] = {
        {"1: other signature", Patched(base, 0, 2, 'B' | 'A' << 8), "no \"BM\" signature"},
        {"2: too short", hostile::Cut(base, 10), "too short"},
        {"3: header of 64 bytes", Patched(base, 14, 4, 64), "info header of 64 bytes"},
        {"4: header cut", hostile::Cut(base, 40), "cut short inside its info header"},
        {"5: width 0", Patched(base, hostile::kWidthAt, 4, 0), "width 0 is below 1"},
        {"6: width negative", Patched(base, hostile::kWidthAt, 4, 0xFFFFFFFF), "width -1 is below 1"},
        {"7: height 0", Patched(base, hostile::kHeightAt, 4, 0), "height is 0"},
        {"8: height -2^31", Patched(base, hostile::kHeightAt, 4, 0x80000000), "out of range"},
        {"9: two planes", Patched(base, hostile::kPlanesAt, 2, 2), "plane count 2"},
        {"10: 2 bits", Patched(base, hostile::kBitsAt, 2, 2), "2 bits per pixel"},
        {"11: JPEG inside", Patched(base, hostile::kCompressionAt, 4, 4), "compression 4 (JPEG) is not supported"},
        {"12: PNG inside", Patched(base, hostile::kCompressionAt, 4, 5), "compression 5 (PNG) is not supported"},
        {"13: alpha bit fields", Patched(base, hostile::kCompressionAt, 4, 6), "compression 6"},
        {"14: unknown compression", Patched(base, hostile::kCompressionAt, 4, 11), "compression 11 is not"},
        {"15: RLE4 at 8 bits", Patched(base, hostile::kCompressionAt, 4, 2), "needs 4 bits per pixel, not 8"},
        {"16: RLE8 top-down",
         Patched(Patched(base, hostile::kCompressionAt, 4, 1), hostile::kHeightAt, 4, 0xFFFFFFFD),
         "cannot be top-down"},
        {"17: bit fields at 8 bits", Patched(base, hostile::kCompressionAt, 4, 3), "needs 16 or 32 bits"},
        {"18: a mask of two runs", Patched(bit_fields, hostile::kTableAt, 4, 0xF00F), "red mask 0x0000F00F"},
        // ImageMagick writes such files ("BMP3:" with a 16-bit subtype): bit
        // fields declared, but the rows where the masks belong.
        {"19: masks inside the rows", Patched(bit_fields, 10, 4, 54), "offset 54 lies inside the headers"},
        {"20: offset in the header", Patched(base, 10, 4, 20), "offset 20 lies inside the headers"},
        {"21: table into the rows", Patched(base, 10, 4, 54 + 4 * 100), "table of 256 entries runs into"},
        {"22: rows cut", hostile::Cut(base, base.size() - 1), "the file is cut short: 23 of 24 bytes of pixel rows"},
        {"23: rows far away", Patched(base, 10, 4, 0x7FFFFFFF), "the file is cut short: 0 of 24 bytes"},
        {"24: huge rows",
         Patched(Patched(base, hostile::kWidthAt, 4, 0x7FFFFFFF), hostile::kHeightAt, 4, 0x7FFFFFFF),
         "the file is cut short"},
        {"25: core header at 16 bits", Patched(hostile::CoreHeader(), 24, 2, 16), "16 bits per pixel"},
        {"26: masks cut", hostile::Cut(bit_fields, 60), "cut short inside its colour masks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string why;
        EXPECT_TRUE(ReadAllRgb(c.file, c.file.size(), &why).empty());
        EXPECT_NE(std::string::npos, why.find(c.reason)) << why;
    }
}

// The shared table of hostile pattern files: the reader accepts more forms
// than the plug-in, so each is either refused with a reason or read whole
// within its bytes; those the plug-in reads come out with the same ink.
TEST(BmpRead, HostilePatternFilesAreRefusedOrReadInBounds)
{
    for (const hostile::HostilePattern& pattern : hostile::HostilePatterns()) {
        SCOPED_TRACE(pattern.name);
        std::string why;
        int32_t width = 0, height = 0;
        const Bytes rgb = ReadAllRgb(pattern.bytes, pattern.bytes.size(), &why, &width, &height);
        // 16 and 32 bits are ink everywhere for the plug-in, whatever their
        // masks; here they are colours, and masks that are not one run of
        // bits are refused.
        const int masked = pattern.bytes.size() > hostile::kBitsAt &&
                           (pattern.bytes[hostile::kBitsAt] == 16 || pattern.bytes[hostile::kBitsAt] == 32);
        if (rgb.empty()) {
            EXPECT_FALSE(why.empty());
            if (!masked) EXPECT_TRUE(pattern.ink.empty()) << "the plug-in reads it, the host refuses it: " << why;
            continue;
        }
        EXPECT_EQ(3 * static_cast<size_t>(width) * height, rgb.size());
        if (pattern.ink.empty() || masked) continue;
        ASSERT_EQ(pattern.ink.size(), static_cast<size_t>(height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                ASSERT_EQ(pattern.ink[y][x] == '#', rgb[3 * (static_cast<size_t>(y) * width + x) + 2] == 0)
                    << x << ", " << y;
    }
}

// Every cut of a small file of each kind: refused, never read past its end;
// an RLE file that loses only its end mark still holds the whole picture.
TEST(BmpRead, EveryCutOfASmallFileIsRefused)
{
    const std::string folder = MakeScratchDir("cuts");
    struct Case {
        const char* label;
        const char* arguments;
        Reshape reshape;
    };
    const Case cases[] = {
        {"1: 8 bits", "-colors 12 -type palette -compress none BMP3:", nullptr},
        {"2: 24 bits top-down", "-type truecolor BMP3:", TopDown},
        {"3: bit fields", "-alpha off -define bmp:subtype=RGB565 BMP:", ShortHeader(52, 40)},
        {"4: core header", "-colors 12 -type palette BMP2:", nullptr},
        {"5: RLE8", "-colors 12 -type palette -compress rle BMP3:", nullptr},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = folder + std::to_string(++index) + ".bmp";
        oracle::ImageMagickWrites("-size 7x3 gradient:red-blue -fill white -draw 'point 2,1' " +
                                  std::string(c.arguments) + "'" + path + "'");
        Bytes file = ReadFileBytes(path);
        if (c.reshape) file = c.reshape(file);
        std::string why;
        const Bytes whole = ReadAllRgb(file, file.size(), &why);
        ASSERT_FALSE(whole.empty()) << why;
        const int rle = kit::GetLe(file, 30, 4) == 1;
        for (size_t length = 0; length < file.size(); ++length) {
            SCOPED_TRACE(length);
            const Bytes rgb = ReadAllRgb(file, length, &why);
            if (rle && length >= file.size() - 2)
                EXPECT_EQ(whole, rgb) << "only the end mark is missing";
            else
                EXPECT_TRUE(rgb.empty()) << "a cut file was read";
        }
    }
}

// The windowed way: the headers from the file's start alone, then each row
// from exactly the bytes BmpRowFileRange names.
TEST(BmpRead, RowsReadFromTheirOwnRangeOfTheFile)
{
    const std::string path = MakeScratchDir("window") + "w.bmp";
    oracle::ImageMagickWrites(std::string(kPicture) + " -type truecolor BMP3:'" + path + "'");
    for (const Bytes& file : {ReadFileBytes(path), TopDown(ReadFileBytes(path))}) {
        std::string why;
        const Bytes whole = ReadAllRgb(file, file.size(), &why);
        ASSERT_FALSE(whole.empty()) << why;
        ExactBytes head = Exact(file, kBmpHeadBytes < file.size() ? kBmpHeadBytes : file.size());
        BmpLayout layout;
        char reason[kBmpWhySize];
        ASSERT_EQ(1, ParseBmpHeaders(head.data.get(), head.size, file.size(), &layout, reason, sizeof reason))
            << reason;
        ASSERT_EQ(1, BmpRowsStream(layout));
        for (int32_t row = 0; row < layout.height; ++row) {
            uint64_t offset = 0, bytes = 0;
            ASSERT_EQ(1, BmpRowFileRange(layout, row, &offset, &bytes));
            ASSERT_LE(offset + bytes, file.size());
            const Bytes stored(file.begin() + static_cast<ptrdiff_t>(offset),
                               file.begin() + static_cast<ptrdiff_t>(offset + bytes));
            ExactBytes exact = Exact(stored, stored.size());
            std::vector<uint8_t> bgr(3 * static_cast<size_t>(layout.width));
            ConvertBmpRow(layout, exact.data.get(), bgr.data());
            for (int32_t x = 0; x < layout.width; ++x) {
                const size_t at = 3 * (static_cast<size_t>(row) * layout.width + x);
                ASSERT_EQ(whole[at], bgr[3 * x + 2]) << x << ", " << row;
                ASSERT_EQ(whole[at + 2], bgr[3 * x]) << x << ", " << row;
            }
        }
        uint64_t offset = 0, bytes = 0;
        EXPECT_EQ(0, BmpRowFileRange(layout, layout.height, &offset, &bytes));
        EXPECT_EQ(0, BmpRowFileRange(layout, -1, &offset, &bytes));
    }
}

// A file far larger than what is in memory: 4000 × 3000 at 24 bits, of which
// only the headers are at hand. Row 0 of a bottom-up file is stored last.
TEST(BmpRead, HeadersOfALargeFileNeedOnlyItsStart)
{
    Bytes head = hostile::Patched(
        hostile::Patched(hostile::BitmapFile(1, 1, 24, 0, 0, [](int32_t, int32_t) { return 0u; }),
                         hostile::kWidthAt, 4, 4000),
        hostile::kHeightAt, 4, 3000);
    head.resize(kBmpHeadBytes);  // the first rows' bytes follow the headers
    const uint64_t file_size = 54 + 12000ull * 3000;
    BmpLayout layout;
    char why[kBmpWhySize];
    ASSERT_EQ(1, ParseBmpHeaders(head.data(), head.size(), file_size, &layout, why, sizeof why)) << why;
    uint64_t offset = 0, bytes = 0;
    ASSERT_EQ(1, BmpRowFileRange(layout, 0, &offset, &bytes));
    EXPECT_EQ(54u + 2999u * 12000u, offset);
    EXPECT_EQ(12000u, bytes);
    ASSERT_EQ(1, BmpRowFileRange(layout, 2999, &offset, &bytes));
    EXPECT_EQ(54u, offset);

    EXPECT_EQ(0, ParseBmpHeaders(head.data(), head.size() - 1, file_size, &layout, why, sizeof why));
    EXPECT_NE(nullptr, strstr(why, "too little of the file")) << why;
    EXPECT_EQ(0, ParseBmpHeaders(head.data(), head.size(), file_size - 1, &layout, why, sizeof why));
    EXPECT_NE(nullptr, strstr(why, "36000000 bytes of pixel rows")) << why;
}

// Colours the file does not define are black; channels of fewer than 8 bits
// reach 255 at their top value (ImageMagick makes 4-bit channels at most 240).
TEST(BmpRead, UndefinedIndexesAreBlackAndShortChannelsReachWhite)
{
    // Index 0, 1, then 2 and 15 past a 2-entry table.
    const Bytes palette = HandMadeBmp(4, 1, 4, 0, {0x01, 0x2F, 0, 0}, 2);
    std::string why;
    EXPECT_EQ(std::vector<std::string>{"01kk"}, IndexRows(ReadAllRgb(palette, palette.size(), &why), 4));

    // 4-4-4 masks: 0x000, 0x888, 0xFFF, 0xF00.
    Bytes masked = HandMadeBmp(4, 1, 16, 3, {0x00, 0x00, 0x88, 0x08, 0xFF, 0x0F, 0x00, 0x0F}, 0);
    const uint8_t masks[12] = {0x00, 0x0F, 0, 0, 0xF0, 0, 0, 0, 0x0F, 0, 0, 0};
    masked.insert(masked.begin() + 54, masks, masks + 12);
    kit::PutLe(masked, 10, 4, 66);
    const Bytes rgb = ReadAllRgb(masked, masked.size(), &why);
    EXPECT_EQ((Bytes{0, 0, 0, 0x88, 0x88, 0x88, 255, 255, 255, 255, 0, 0}), rgb) << why;
}

TEST(BmpRead, ResolutionIsReported)
{
    const std::string folder = MakeScratchDir("dpi");
    struct Case {
        const char* density;
        double dpi;
    };
    const Case cases[] = {{"-density 300 -units PixelsPerInch", 300.0}, {"", 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.density);
        oracle::ImageMagickWrites("-size 3x2 xc:white " + std::string(c.density) + " BMP3:'" + folder + "d.bmp'");
        const Bytes file = ReadFileBytes(folder + "d.bmp");
        BmpLayout layout;
        ASSERT_EQ(1, ParseBmpHeaders(file.data(), file.size(), file.size(), &layout, nullptr, 0));
        double dpi_x = -1, dpi_y = -1;
        BmpDpi(layout, &dpi_x, &dpi_y);
        EXPECT_NEAR(c.dpi, dpi_x, 0.01);
        EXPECT_NEAR(c.dpi, dpi_y, 0.01);
    }
}

}  // namespace

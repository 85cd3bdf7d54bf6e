// Loading bitmap files into packed DIBs, and row access.
#include "pattern/dib.h"
#include "platform/platform.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

// Each call overwrites the same p.bmp in the folder. A block that is returned belongs to the
// caller.
static PackedDib* LoadBytes(const std::string& dir, const Bytes& file)
{
    WriteFileBytes(dir + "p.bmp", file);
    return LoadPackedDib((dir + "p.bmp").c_str());
}

// A 24-bit picture whose pixel (x, y) is the colour 0x(y)(x)(7): blue 7.
static kit::BmpPicture Picture24(int32_t width, int32_t height)
{
    kit::BmpPicture picture;
    picture.width = width;
    picture.height = height;
    picture.bits = 24;
    // Green is the column and red the row, so the bytes of a pixel tell where it came from, up to
    // 255. Pixel (1, 0) is stored as 7, 1, 0.
    picture.pixels = kit::PixelsOf(width, height, [](int32_t x, int32_t y) { return (y << 16) | (x << 8) | 7; });
    return picture;
}

TEST(Stride, RowsArePaddedToFourBytes)
{
    // Bits are rounded up to whole groups of 32: 33 pixels at 1 bit need two groups, 8 bytes, and
    // 5 pixels at 24 bits are 15 bytes, padded to 16. The widest row exceeds 32 bits, hence the
    // 64-bit result.
    struct Case {
        uint32_t bits;
        int32_t width;
        int64_t stride;
    } cases[] = {
        {24, 1, 4}, {24, 2, 8}, {24, 5, 16}, {1, 33, 8}, {4, 3, 4}, {8, 5, 8},
        {1, 1, 4}, {32, 3, 12}, {16, 3, 8}, {24, 0, 0},
        {32, 2147483647, 8589934588},  // no overflow at the widest width
    };
    for (const Case& c : cases) EXPECT_EQ(c.stride, StrideOf(c.bits, c.width)) << c.bits << " " << c.width;
}

TEST(LoadPackedDib, KeepsEverythingAfterTheFileHeader)
{
    std::string dir = MakeScratchDir("dib");
    Bytes file = kit::BmpBytes(Picture24(2, 2));
    PackedDib* dib = LoadBytes(dir, file);
    ASSERT_NE(nullptr, dib);
    // The block is the file without its first 14 bytes, so the info header stands at offset 0 and
    // the table or the rows at offset 40.
    EXPECT_EQ(0, memcmp(dib, file.data() + 14, file.size() - 14));

    int32_t width = 0, height = 0;
    uint32_t bits = 0;
    GetDibInfo(dib, &width, &height, &bits);
    EXPECT_EQ(2, width);
    EXPECT_EQ(2, height);
    EXPECT_EQ(24u, bits);
    FreeBlock(dib);
}

TEST(LoadPackedDib, TheSignatureIsNotLookedAt)
{
    std::string dir = MakeScratchDir("dib");
    Bytes file = kit::BmpBytes(Picture24(3, 1));
    file[0] = 'X';
    file[1] = 'Y';
    PackedDib* dib = LoadBytes(dir, file);
    EXPECT_NE(nullptr, dib);
    FreeBlock(dib);
}

TEST(LoadPackedDib, NothingForMissingTinyOrFolderFiles)
{
    std::string dir = MakeScratchDir("dib");
    EXPECT_EQ(nullptr, LoadPackedDib((dir + "missing.bmp").c_str()));
    EXPECT_EQ(nullptr, LoadBytes(dir, Bytes()));
    // 14 bytes are a file header with nothing behind it.
    EXPECT_EQ(nullptr, LoadBytes(dir, Bytes(14, 'B')));
    // A folder may open for reading on POSIX although its content cannot be read as a file, so a
    // successful open is not enough.
    ASSERT_EQ(0, mkdir((dir + "folder.bmp").c_str(), 0755));
    EXPECT_EQ(nullptr, LoadPackedDib((dir + "folder.bmp").c_str()));
}

// Files the rows of which cannot be read safely are refused outright.
TEST(LoadPackedDib, RefusesHeadersItCannotReadSafely)
{
    std::string dir = MakeScratchDir("dib");
    // Each case overwrites one field of a file that otherwise loads; bytes is the width of that
    // field.
    struct Case {
        const char* what;
        size_t offset;  // of the field in the file
        int bytes;
        uint32_t value;
    } cases[] = {
        {"core header", kit::kHeaderSizeAt, 4, 12},
        {"later header (108)", kit::kHeaderSizeAt, 4, 108},
        {"later header (124)", kit::kHeaderSizeAt, 4, 124},
        {"width 0", kit::kWidthAt, 4, 0},
        {"width -1", kit::kWidthAt, 4, 0xFFFFFFFF},
        {"width 2^31-1", kit::kWidthAt, 4, 0x7FFFFFFF},
        {"height 0", kit::kHeightAt, 4, 0},
        {"height -1 (top-down)", kit::kHeightAt, 4, 0xFFFFFFFF},
        {"height -2 (top-down)", kit::kHeightAt, 4, 0xFFFFFFFE},
        {"height 2^31-1", kit::kHeightAt, 4, 0x7FFFFFFF},
        {"planes 0", kit::kPlanesAt, 2, 0},
        {"planes 2", kit::kPlanesAt, 2, 2},
        {"0 bits", kit::kBitsAt, 2, 0},
        {"2 bits", kit::kBitsAt, 2, 2},
        {"7 bits", kit::kBitsAt, 2, 7},
        {"64 bits", kit::kBitsAt, 2, 64},
        {"RLE8", kit::kCompressionAt, 4, 1},
        {"RLE4", kit::kCompressionAt, 4, 2},
        {"bit fields at 8 bits", kit::kCompressionAt, 4, 3},
        {"JPEG", kit::kCompressionAt, 4, 4},
        {"PNG", kit::kCompressionAt, 4, 5},
        {"2^31 colours", kit::kColorsUsedAt, 4, 0x80000000},
        {"2^32-1 colours", kit::kColorsUsedAt, 4, 0xFFFFFFFF},
        {"more colours than the file holds", kit::kColorsUsedAt, 4, 300},
    };
    kit::BmpPicture picture;
    picture.width = 4;
    picture.height = 2;
    picture.bits = 8;
    picture.palette = std::vector<uint32_t>(256, 0xFFFFFF);
    // The file has 14 + 40 + 1024 + 2 * 4 = 1086 bytes. A table of 300 colours would end at 1254,
    // past its end. For 2^31 colours the table size is 2^33, which would wrap to 0 in 32 bits and
    // seem to fit.
    Bytes good = kit::BmpBytes(picture);
    // The unchanged file has to load first; otherwise the refusals below would prove nothing about
    // the patched field.
    PackedDib* accepted = LoadBytes(dir, good);
    ASSERT_NE(nullptr, accepted);
    FreeBlock(accepted);

    for (const Case& c : cases)
        EXPECT_EQ(nullptr, LoadBytes(dir, kit::Patched(good, c.offset, c.bytes, c.value))) << c.what;
}

// Cut anywhere short of header, table and rows, a file is refused; whole, it loads.
TEST(LoadPackedDib, RefusesEveryTruncation)
{
    std::string dir = MakeScratchDir("dib");
    for (uint16_t bits : {1, 4, 8, 24}) {
        kit::BmpPicture picture;
        picture.width = 5;
        picture.height = 3;
        picture.bits = bits;
        if (bits < 24) picture.palette = std::vector<uint32_t>(size_t(1) << bits, 0x102030);
        Bytes file = kit::BmpBytes(picture);
        // Covers cuts inside the headers, the table and the rows, down to a file one byte short.
        // At 1 bit the whole file is 54 + 8 + 3 * 4 = 74 bytes.
        for (size_t length = 0; length < file.size(); ++length) {
            PackedDib* dib = LoadBytes(dir, kit::Cut(file, length));
            EXPECT_EQ(nullptr, dib) << bits << " bits cut to " << length;
            // Receives nullptr whenever the loader refuses the file, which is the expected outcome
            // here.
            FreeBlock(dib);
        }
        PackedDib* dib = LoadBytes(dir, file);
        EXPECT_NE(nullptr, dib) << bits;
        FreeBlock(dib);
    }
}

TEST(LoadPackedDib, AcceptsBitFieldsAtSixteenAndThirtyTwoBits)
{
    std::string dir = MakeScratchDir("dib");
    for (uint16_t bits : {16, 32}) {
        kit::BmpPicture picture;
        picture.width = 3;
        picture.height = 2;
        picture.bits = bits;
        // The same compression value is refused at 8 bits in the header cases above. Here three
        // masks of 4 bytes stand between the header and the rows, the 12 bytes that PaletteSize
        // counts.
        picture.compression = kit::kCompressionBitFields;
        picture.bit_masks = {0xF800, 0x07E0, 0x001F};
        PackedDib* dib = LoadBytes(dir, kit::BmpBytes(picture));
        EXPECT_NE(nullptr, dib) << bits;
        FreeBlock(dib);
    }
}

TEST(ReadBgrRow, RowZeroIsTheTopRowOfThePicture)
{
    std::string dir = MakeScratchDir("dib");
    PackedDib* dib = LoadBytes(dir, kit::BmpBytes(Picture24(2, 2)));
    ASSERT_NE(nullptr, dib);
    uint8_t row[6] = {};
    EXPECT_EQ(1, ReadBgrRow(dib, 0, 0, 1, row));
    // Stride 8: the top row is the second stored row, at block offsets 48 … 53.
    EXPECT_EQ(0, memcmp(row, dib + 48, 6));
    // Pixels (0, 0) and (1, 0) as blue, green, red. The bottom row would show 1 as red.
    const uint8_t top_row[6] = {7, 0, 0, 7, 1, 0};
    EXPECT_EQ(0, memcmp(row, top_row, 6));
    FreeBlock(dib);
}

// Element k of the row is always column x0 + k; nothing outside the span moves.
TEST(ReadBgrRow, SpansAreClippedToThePicture)
{
    std::string dir = MakeScratchDir("dib");
    PackedDib* dib = LoadBytes(dir, kit::BmpBytes(Picture24(5, 3)));
    ASSERT_NE(nullptr, dib);
    // When result is 1, count elements from first_element on receive the columns from first_column
    // on. With x0 = -2, elements 0 and 1 lie left of the picture and must stay untouched, while
    // element 2 gets column 0.
    struct Case {
        int32_t row, x0, x1;
        int result;
        int first_element, first_column, count;
    } cases[] = {
        {0, 0, 99, 1, 0, 0, 5},   // cut at the right edge: 15 bytes
        {0, -2, 1, 1, 2, 0, 2},   // columns 0 and 1 into elements 2 and 3
        {2, 3, 3, 1, 0, 3, 1},
        {3, 0, 4, 0, 0, 0, 0},    // row = height
        {-1, 0, 4, 0, 0, 0, 0},
        {0, 5, 9, 0, 0, 0, 0},    // x0 = width
        {0, 0, -1, 0, 0, 0, 0},   // x1 = -1
        {0, 3, 2, 0, 0, 0, 0},    // empty span
        {0, -9, -3, 0, 0, 0, 0},  // wholly left of the picture
    };
    for (const Case& c : cases) {
        uint8_t row[64];
        // The filler 0xEE differs from all bytes of the picture, so an element written by mistake
        // cannot pass for an untouched one.
        memset(row, 0xEE, sizeof row);
        EXPECT_EQ(c.result, ReadBgrRow(dib, c.row, c.x0, c.x1, row)) << c.row << " " << c.x0 << " " << c.x1;
        // 20 elements are 60 of the 64 bytes, which reaches well past the 5 columns of the
        // picture.
        for (int element = 0; element < 20; ++element) {
            // Column 1 belongs to element 3 when the copy starts at element 2 with column 0: 3 - 2
            // + 0. The value is used only for copied elements.
            int column = element - c.first_element + c.first_column;
            bool copied = element >= c.first_element && element < c.first_element + c.count;
            uint8_t expected[3] = {0xEE, 0xEE, 0xEE};
            if (copied) {
                expected[0] = 7;
                expected[1] = static_cast<uint8_t>(column);
                expected[2] = static_cast<uint8_t>(c.row);
            }
            EXPECT_EQ(0, memcmp(row + 3 * element, expected, 3))
                << "case " << c.row << " " << c.x0 << " " << c.x1 << " element " << element;
        }
    }
    FreeBlock(dib);
}

TEST(ReadBgrRow, RefusesPicturesThatAreNotTwentyFourBit)
{
    std::string dir = MakeScratchDir("dib");
    kit::BmpPicture picture;
    // A stored row is 40 bits, padded to 8 bytes, while the span would take 120 bytes at 24 bits.
    // Without the depth check the read would run past the end of the block.
    picture.width = 40;
    picture.height = 1;
    picture.bits = 1;
    picture.palette = {0, 0xFFFFFF};
    PackedDib* dib = LoadBytes(dir, kit::BmpBytes(picture));
    ASSERT_NE(nullptr, dib);
    uint8_t row[120];
    EXPECT_EQ(0, ReadBgrRow(dib, 0, 0, 39, row));
    FreeBlock(dib);
}

TEST(WriteBgrRow, SameRangeRuleIntoTheBlock)
{
    PackedDib* dib = CreatePackedDib(4, 2, 24);
    ASSERT_NE(nullptr, dib);
    // Six elements, although the span -2 to 9 names twelve: the cut at column 3 must also keep the
    // call from reading source beyond element 5.
    uint8_t source[18];
    for (int i = 0; i < 18; ++i) source[i] = static_cast<uint8_t>(i + 1);
    // Elements 0 and 1 stand left of the picture and are not taken; the span
    // is cut at column 3.
    EXPECT_EQ(1, WriteBgrRow(dib, 4, 2, 12, 1, -2, 9, source));
    const uint8_t bottom_row[12] = {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    // Row 1 is the bottom row and therefore the first one stored, straight after the header.
    EXPECT_EQ(0, memcmp(dib + 40, bottom_row, 12));
    // Row 2 equals the height, and in the next call x0 equals the width: both lie just outside the
    // picture and are refused.
    EXPECT_EQ(0, WriteBgrRow(dib, 4, 2, 12, 2, 0, 3, source));
    EXPECT_EQ(0, WriteBgrRow(dib, 4, 2, 12, 0, 4, 5, source));
    FreeBlock(dib);
}

TEST(ReadRawRow, CopiesOneWholeStoredRow)
{
    std::string dir = MakeScratchDir("dib");
    kit::BmpPicture picture;
    picture.width = 9;
    picture.height = 2;
    picture.bits = 4;
    picture.palette = std::vector<uint32_t>(16, 0);
    picture.pixels = kit::PixelsOf(9, 2, [](int32_t x, int32_t y) { return (x + y) & 15; });
    PackedDib* dib = LoadBytes(dir, kit::BmpBytes(picture));
    ASSERT_NE(nullptr, dib);
    // Exactly one stored row: 9 pixels at 4 bits are 36 bits, padded to 8 bytes.
    uint8_t row[8];
    memset(row, 0xEE, sizeof row);
    EXPECT_EQ(1, ReadRawRow(dib, 40 + 64, 4, 9, 2, 0, row));
    // Two pixels a byte, left one high: 0 to 8 give 01 23 45 67 80. The zeros after them replace
    // the filler, so the padding is copied too. Row 1 would begin with 0x12, which shows that row
    // 0 is the top one.
    const uint8_t top_row[8] = {0x01, 0x23, 0x45, 0x67, 0x80, 0, 0, 0};
    EXPECT_EQ(0, memcmp(row, top_row, 8));
    FreeBlock(dib);
}

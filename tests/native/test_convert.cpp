// Conversion of 1-, 4-, 8-, 16-, 24- and 32-bit pictures to 24 bits.
#include "pattern/convert.h"
#include "pattern/dib.h"
#include "platform/platform.h"
#include "platform/posix/posix_testing.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cstring>

// Goes through a real file so that the tests convert exactly what the loader produces. The result
// is nullptr when the loader refuses the picture; otherwise the caller releases it with FreeBlock.
static PackedDib* LoadSpec(const kit::BmpPicture& picture)
{
    std::string dir = MakeScratchDir("convert");
    WriteFileBytes(dir + "p.bmp", kit::BmpBytes(picture));
    return LoadPackedDib((dir + "p.bmp").c_str());
}

// The 0xRRGGBB colour of picture pixel (x, y) of a 24-bit dib.
static uint32_t PixelAt(const PackedDib* dib, int32_t x, int32_t y)
{
    uint8_t bgr[3] = {};
    // The span x to x includes both ends, so it is one pixel. The check matters because a failed
    // read would leave the zeros in bgr, which look like a correct black pixel to the tests that
    // expect black.
    EXPECT_EQ(1, ReadBgrRow(dib, y, x, x, bgr));
    return static_cast<uint32_t>(bgr[2] << 16 | bgr[1] << 8 | bgr[0]);
}

static std::vector<uint32_t> DistinctPalette(size_t entries)
{
    // The factor is odd, so the products stay distinct modulo 2^24 and none of the tables used
    // here holds black. That lets a black pixel stand for an index without an entry. Entry 0 is
    // 0x010203, and entry 255 wraps to 0x020300.
    std::vector<uint32_t> palette(entries);
    for (size_t i = 0; i < entries; ++i)
        palette[i] = static_cast<uint32_t>(0x010203 * (i + 1)) & 0xFFFFFF;
    return palette;
}

TEST(PaletteSize, ByColoursUsedElseByDepth)
{
    // A colour count other than 0 decides alone, four bytes an entry, even at 24 bits or above 256
    // entries: 300 colours give 1200. With a count of 0, depths up to 8 get 2^bits entries, and
    // compression 3 at 16 or 32 bits gets 12 bytes for three masks.
    struct Case {
        uint16_t bits;
        uint32_t compression;
        uint32_t colors_used;
        int64_t bytes;
    } cases[] = {
        {1, 0, 0, 8},      {4, 0, 0, 64},   {8, 0, 0, 1024}, {8, 0, 2, 8},
        {8, 0, 300, 1200}, {24, 0, 0, 0},   {24, 0, 5, 20},  {16, 0, 0, 0},
        {16, 3, 0, 12},    {32, 3, 0, 12},  {32, 0, 0, 0},
        {8, 0, 0xFFFFFFFF, 4 * int64_t(0xFFFFFFFF)},  // no wrap-around
    };
    for (const Case& c : cases) {
        BitmapInfoHeader header = {};
        header.size = 40;
        header.bit_count = c.bits;
        header.compression = c.compression;
        header.colors_used = c.colors_used;
        EXPECT_EQ(c.bytes, PaletteSize(header)) << c.bits << " bits, " << c.colors_used << " colours";
    }
}

TEST(CreatePackedDib, BlackTwentyFourBitPictureWithPaddedRows)
{
    // One pixel takes 3 bytes, padded to a row of 4.
    PackedDib* dib = CreatePackedDib(1, 1, 24);
    ASSERT_NE(nullptr, dib);
    BitmapInfoHeader header = HeaderOf(dib);
    EXPECT_EQ(40u, header.size);
    EXPECT_EQ(1, header.width);
    EXPECT_EQ(1, header.height);
    EXPECT_EQ(1, header.planes);
    EXPECT_EQ(24, header.bit_count);
    EXPECT_EQ(0u, header.compression);
    EXPECT_EQ(0u, header.colors_used);
    EXPECT_EQ(0u, PixelAt(dib, 0, 0));
    FreeBlock(dib);
    // A negative width is refused. In the next call the rows alone would need about 1.38 * 10^19
    // bytes, more than a signed 64-bit size can state, and that has to end in nullptr rather than
    // in a small block.
    EXPECT_EQ(nullptr, CreatePackedDib(-1, 1, 24));
    EXPECT_EQ(nullptr, CreatePackedDib(0x7FFFFFFF, 0x7FFFFFFF, 24));
}

// Every pixel of every palette depth looks up its own entry; the picture is
// as wide as to need a padded last byte.
TEST(ConvertTo24Bit, PaletteDepthsLookUpEveryPixel)
{
    for (uint16_t bits : {1, 4, 8}) {
        kit::BmpPicture picture;
        // At 1 bit, 21 pixels fill two bytes and five bits of a third; at 4 bits they fill ten
        // bytes and one nibble. The loop over a partly used last byte is thus exercised at both
        // depths.
        picture.width = 21;
        picture.height = 3;
        picture.bits = bits;
        picture.palette = DistinctPalette(size_t(1) << bits);
        // Keeps the indexes within the table. Pixel (20, 2) has 20 * 5 + 2 * 3 = 106, which stays
        // 106 at 8 bits, becomes 10 at 4 bits and 0 at 1 bit.
        uint32_t mask = (1u << bits) - 1;
        picture.pixels = kit::PixelsOf(21, 3, [mask](int32_t x, int32_t y) { return (x * 5 + y * 3) & mask; });
        PackedDib* source = LoadSpec(picture);
        ASSERT_NE(nullptr, source);
        PackedDib* converted = ConvertTo24Bit(source);
        ASSERT_NE(nullptr, converted);
        EXPECT_EQ(24, HeaderOf(converted).bit_count);
        for (int32_t y = 0; y < picture.height; ++y)
            for (int32_t x = 0; x < picture.width; ++x)
                EXPECT_EQ(picture.palette[kit::PixelOf(picture, x, y)], PixelAt(converted, x, y))
                    << bits << " bits at " << x << "," << y;
        FreeBlock(converted);
        FreeBlock(source);
    }
}

// Bit and nibble order, checked on the stored bytes themselves.
TEST(ConvertTo24Bit, BitAndNibbleOrder)
{
    kit::BmpPicture one_bit;
    one_bit.width = 10;
    one_bit.height = 1;
    one_bit.bits = 1;
    one_bit.palette = {0x000000, 0xFFFFFF};
    one_bit.pixels = kit::PixelsOf(10, 1, [](int32_t x, int32_t) { return x == 9 ? 1u : 0u; });
    Bytes file = kit::BmpBytes(one_bit);
    // The offset skips the file header, the info header, two table entries of 4 bytes and the
    // first row byte. Checking the file before converting keeps a mistake in the fixture apart
    // from one in the conversion.
    ASSERT_EQ(0x40, file[14 + 40 + 8 + 1]);  // pixel 9 is bit 6 of byte 1
    std::string dir = MakeScratchDir("convert");
    WriteFileBytes(dir + "one.bmp", file);
    PackedDib* source = LoadPackedDib((dir + "one.bmp").c_str());
    ASSERT_NE(nullptr, source);
    PackedDib* converted = ConvertTo24Bit(source);
    ASSERT_NE(nullptr, converted);
    for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(x == 9 ? 0xFFFFFFu : 0u, PixelAt(converted, x, 0)) << x;
    FreeBlock(converted);
    FreeBlock(source);

    kit::BmpPicture four_bit;
    four_bit.width = 2;
    four_bit.height = 1;
    four_bit.bits = 4;
    four_bit.palette = DistinctPalette(16);
    four_bit.pixels = {3, 10};
    file = kit::BmpBytes(four_bit);
    // The left pixel is the high nibble: 3 and 10 make 0x3A. The 64 bytes skipped are the 16 table
    // entries.
    ASSERT_EQ(0x3A, file[14 + 40 + 64]);
    WriteFileBytes(dir + "four.bmp", file);
    source = LoadPackedDib((dir + "four.bmp").c_str());
    converted = ConvertTo24Bit(source);
    ASSERT_NE(nullptr, converted);
    EXPECT_EQ(four_bit.palette[3], PixelAt(converted, 0, 0));
    EXPECT_EQ(four_bit.palette[10], PixelAt(converted, 1, 0));
    FreeBlock(converted);
    FreeBlock(source);
}

// The rows follow the table as declared; lookups use at most 256 entries, and
// indexes the file's table does not supply come out black.
TEST(ConvertTo24Bit, DeclaredTableSizes)
{
    // Three tables: two shorter than the 16 indexes in use, and one longer than 8 bits can
    // address. The long one puts the rows 1200 bytes after the header, so rows located by a table
    // capped at 256 entries would be read 176 bytes too early.
    struct Case {
        uint32_t colors_used;
        size_t entries_in_file;
    } cases[] = {{2, 2}, {300, 300}, {5, 5}};
    for (const Case& c : cases) {
        kit::BmpPicture picture;
        picture.width = 8;
        picture.height = 2;
        picture.bits = 8;
        picture.colors_used = c.colors_used;
        picture.palette = DistinctPalette(c.entries_in_file);
        // Indexes run from 0 to 15, one for each pixel.
        picture.pixels = kit::PixelsOf(8, 2, [](int32_t x, int32_t y) { return x + 8 * y; });
        PackedDib* source = LoadSpec(picture);
        ASSERT_NE(nullptr, source) << c.colors_used;
        EXPECT_EQ(int64_t(4) * c.colors_used, PaletteSize(source));
        PackedDib* converted = ConvertTo24Bit(source);
        ASSERT_NE(nullptr, converted);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                uint32_t index = kit::PixelOf(picture, x, y);
                // With 5 entries, pixel (4, 0) is entry 4, 0x050A0F, and pixel (5, 0) has no entry
                // and must be black.
                uint32_t expected = index < c.entries_in_file ? picture.palette[index] : 0;
                EXPECT_EQ(expected, PixelAt(converted, x, y)) << c.colors_used << " at " << x << "," << y;
            }
        FreeBlock(converted);
        FreeBlock(source);
    }
}

TEST(ConvertTo24Bit, SixteenAndThirtyTwoBitsComeOutBlack)
{
    for (uint16_t bits : {16, 32}) {
        kit::BmpPicture picture;
        picture.width = 3;
        picture.height = 2;
        picture.bits = bits;
        // No colour count and no masks are set, so the table is empty and the rows start straight
        // after the 40-byte header, where the fill below begins. It covers both rows: 16 bytes at
        // 16 bits, 24 at 32 bits.
        PackedDib* source = LoadSpec(picture);
        ASSERT_NE(nullptr, source);
        // Fill the stored rows so that black cannot come from the file.
        memset(source + 40, 0xFF, static_cast<size_t>(2 * StrideOf(bits, 3)));
        PackedDib* converted = ConvertTo24Bit(source);
        ASSERT_NE(nullptr, converted);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(0u, PixelAt(converted, x, y)) << bits;
        FreeBlock(converted);
        FreeBlock(source);
    }
}

TEST(ConvertTo24Bit, TwentyFourBitsWithATableAreReadAfterTheTable)
{
    kit::BmpPicture picture;
    picture.width = 3;
    picture.height = 2;
    picture.bits = 24;
    picture.colors_used = 2;
    picture.palette = {0x111111, 0x222222};
    // No pixel equals a table colour: they run from 0x000001 at (0, 0) to 0x000202 at (2, 1). Rows
    // read from offset 40 instead of 48 would bring the two table entries into the picture.
    picture.pixels = kit::PixelsOf(3, 2, [](int32_t x, int32_t y) { return 0x100 * x + y + 1; });
    PackedDib* loaded = LoadSpec(picture);
    ASSERT_NE(nullptr, loaded);
    // The depth is already 24 bits, so it is the table that calls for a conversion. The converted
    // dib no longer needs one.
    EXPECT_EQ(1, NeedsConversion(loaded));
    PackedDib* converted = ConvertTo24Bit(loaded);
    ASSERT_NE(nullptr, converted);
    EXPECT_EQ(0, NeedsConversion(converted));
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(kit::PixelOf(picture, x, y), PixelAt(converted, x, y));
    FreeBlock(converted);
    FreeBlock(loaded);
}

TEST(ConvertTo24Bit, LeavesTheSourceAndTheWaitCursorAsTheyWere)
{
    kit::BmpPicture picture;
    picture.width = 6;
    picture.height = 4;
    picture.bits = 4;
    picture.palette = DistinctPalette(16);
    picture.pixels = kit::PixelsOf(6, 4, [](int32_t x, int32_t y) { return (x * y) & 15; });
    PackedDib* source = LoadSpec(picture);
    ASSERT_NE(nullptr, source);
    // The whole block: header, 16 table entries, and 4 rows of 3 bytes padded to 4, 120 bytes in
    // all. It is copied before the conversion so that a change anywhere in the source is found.
    Bytes before(source, source + 40 + 64 + 4 * 4);
    int depth = PosixWaitCursorDepth();
    PackedDib* converted = ConvertTo24Bit(source);
    EXPECT_NE(nullptr, converted);
    // Comparing with the depth taken before, not with 0, checks only that the conversion undoes
    // whatever it adds to the wait cursor.
    EXPECT_EQ(depth, PosixWaitCursorDepth());
    EXPECT_EQ(before, Bytes(source, source + before.size()));
    FreeBlock(converted);
    FreeBlock(source);
}

// Every form of the ink pass (masks kept or built per row, mask in registers
// or read, the widest vectors the processor has or the portable ones) gives
// what the plain per-pixel rule gives, row by row.
#include "pattern/dib.h"
#include "platform/platform.h"
#include "plugin/ink_rows.h"
#include "tests/kit/ink_rule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A 24-bit pattern: row 0 without ink, row 1 all ink (when there are that
// many rows), the rest at random; paper has a blue byte of 1..255, and green
// and red are random on every pixel, zero included.
PackedDib* RandomPattern(int32_t width, int32_t height, std::mt19937& random)
{
    PackedDib* dib = CreatePackedDib(width, height, 24);
    int64_t stride = StrideOf(24, width);
    Bytes row(3 * static_cast<size_t>(width));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            bool ink = y == 0 ? false : y == 1 ? true : random() % 2 == 0;
            row[3 * x] = ink ? 0 : static_cast<uint8_t>(1 + random() % 255);
            row[3 * x + 1] = static_cast<uint8_t>(random() % 3 == 0 ? 0 : random());
            row[3 * x + 2] = static_cast<uint8_t>(random() % 3 == 0 ? 0 : random());
        }
        WriteBgrRow(dib, width, height, stride, y, 0, width - 1, row.data());
    }
    return dib;
}

void ExpectEveryRowAsThePlainRule(int32_t width, int32_t pattern_width, int32_t pattern_height, bool masks_kept,
                                  bool portable, size_t row_shift, std::mt19937& random)
{
    SCOPED_TRACE(testing::Message() << "image width " << width << ", pattern " << pattern_width << "x"
                                    << pattern_height << (portable ? ", portable" : "") << ", row at +"
                                    << row_shift);
    PackedDib* pattern = RandomPattern(pattern_width, pattern_height, random);
    uint64_t bytes = 0;
    ASSERT_EQ(1, InkRowsStorage(width, pattern_width, pattern_height, &bytes));
    Bytes storage(bytes);
    Bytes pattern_row(3 * static_cast<size_t>(pattern_width));
    const uint8_t fill[3] = {0x5A, 0x00, 0xC3};
    InkRows ink;
    PrepareInkRows(ink, storage.data(), width, pattern, fill, pattern_row.data());
    EXPECT_EQ(masks_kept ? pattern_height : 0, ink.kept_rows);
    if (portable) UsePortableInkKernels(ink);

    // The pattern's ink as its 24-bit rows say: blue 0.
    kit::InkMap ink_map{pattern_width, pattern_height, {}};
    for (int32_t y = 0; y < pattern_height; ++y) {
        ASSERT_EQ(1, ReadBgrRow(pattern, y, 0, pattern_width - 1, pattern_row.data()));
        for (int32_t x = 0; x < pattern_width; ++x) ink_map.ink.push_back(pattern_row[3 * x] == 0);
    }

    size_t row_bytes = 3 * static_cast<size_t>(width);
    Bytes buffer(row_bytes + row_shift);
    uint8_t* image_row = buffer.data() + row_shift;
    for (int32_t y = 0; y < pattern_height + 2; ++y) {
        int32_t pattern_y = y % pattern_height;
        ASSERT_EQ(1, ReadBgrRow(pattern, pattern_y, 0, pattern_width - 1, pattern_row.data()));
        for (size_t k = 0; k < row_bytes; ++k) image_row[k] = static_cast<uint8_t>(random());
        Bytes expected(image_row, image_row + row_bytes);
        kit::PaintInkRow(expected.data(), width, y, ink_map, fill);
        ApplyInk(image_row, ink, pattern_y, pattern_row.data());
        size_t first_wrong = 0;
        while (first_wrong < row_bytes && image_row[first_wrong] == expected[first_wrong]) ++first_wrong;
        ASSERT_EQ(row_bytes, first_wrong) << "row " << y << ", pixel " << first_wrong / 3;
    }
    FreeBlock(pattern);
}

}  // namespace

TEST(InkPasses, EveryFormAsThePlainRule)
{
    struct Case {
        int32_t width, pattern_width, pattern_height;
        bool masks_kept = true;
    } cases[] = {
        // Rows shorter than a vector, a step (96 bytes) and two steps.
        {1, 1, 2}, {5, 2, 3}, {10, 1, 2}, {31, 4, 3}, {32, 8, 2}, {33, 16, 4}, {63, 32, 2}, {64, 64, 3},
        // Periods that divide 96 or 192 bytes, rows with and without a tail.
        {1000, 1, 2}, {1001, 2, 3}, {999, 4, 5}, {1027, 8, 8}, {4096, 16, 3}, {333, 32, 4}, {8191, 64, 64},
        // Periods that do not: passes start at shifting places in the tile.
        {1000, 3, 2}, {1000, 5, 3}, {517, 7, 9}, {2047, 33, 4}, {3000, 100, 3}, {8192, 1000, 4},
        {8192, 4096, 3}, {4097, 333, 7},
        // Patterns as wide as the image or wider.
        {10, 400, 3}, {100, 100, 3}, {333, 334, 4}, {2048, 4096, 3},
        // Too many masks to keep: each is built when its row comes.
        {8192, 1000, 100, false}, {777, 1500, 200, false}, {5000, 17, 200, false}, {1000, 3001, 100, false},
    };
    std::mt19937 random(11);
    for (const Case& c : cases)
        for (bool portable : {false, true})
            for (size_t row_shift : {size_t(0), size_t(7)})
                ExpectEveryRowAsThePlainRule(c.width, c.pattern_width, c.pattern_height, c.masks_kept, portable,
                                             row_shift, random);
}

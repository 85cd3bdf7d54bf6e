// The test kit's bitmap builder, read back by ImageMagick: every form the
// hostile cases and fixtures start from is a file an outside decoder takes
// for the picture described, so a refusal by the plug-in is a refusal of
// that form and not of a malformed file.
#include "image_oracle.h"
#include "support/fixtures.h"
#include "tests/kit/bmp_builder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// The file's pixels as ImageMagick decodes them, "rrggbb" per pixel, the top
// row first, pixels split by spaces.
std::string DecodedByImageMagick(const std::string& dir, const kit::Bytes& file)
{
    WriteFileBytes(dir + "in.bmp", file);
    std::string size;
    Bytes rgb = oracle::ImageMagickRgb(dir + "in.bmp", &size);
    std::string text;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        // Six hex digits and the terminating zero take 7 of the 8 bytes.
        char pixel[8];
        snprintf(pixel, sizeof pixel, "%02x%02x%02x", rgb[i], rgb[i + 1], rgb[i + 2]);
        text += (i ? " " : "") + std::string(pixel);
    }
    return text;
}

// What a pixel value means depends on bits: an index into the palette at 1, 4 and 8 bits, a packed
// colour above that. The values run from the top row down, as the expected texts do, whichever way
// the rows are stored.
kit::BmpPicture ThreeByTwo(uint16_t bits, std::vector<uint32_t> pixels)
{
    kit::BmpPicture picture;
    picture.width = 3;
    picture.height = 2;
    picture.bits = bits;
    picture.pixels = std::move(pixels);
    return picture;
}

}  // namespace

TEST(BitmapBuilder, AnOutsideDecoderReadsEveryForm)
{
    const std::string six_colours = "ff0000 00ff00 0000ff ffffff 000000 102030";
    const std::vector<uint32_t> colours24 = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x102030};
    const std::vector<uint32_t> colours32 = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF102030};
    // The same colours packed as 5-6-5, except the last: 0xF81F has red and blue full and green
    // zero, so it must come back as ff00ff.
    const std::vector<uint32_t> colours565 = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0xF81F};

    // The table holds what fits on one line; the statements below it set the remaining fields by
    // position. Labels count from 1 and positions from 0, so cases[4] is the case labelled 5. A
    // case inserted in the middle shifts all the positions after it.
    struct Case {
        const char* what;
        kit::BmpPicture picture;
        std::string expected;
    } cases[] = {
        {"1: 24 bits, bottom-up", ThreeByTwo(24, colours24), six_colours},
        {"2: 24 bits, top-down", ThreeByTwo(24, colours24), six_colours},
        {"3: 1 bit, core header", ThreeByTwo(1, {0, 1, 1, 1, 0, 0}), "000000 ffffff ffffff ffffff 000000 000000"},
        {"4: 4 bits, core header", ThreeByTwo(4, {0, 15, 3, 5, 7, 9}), "000000 ffffff 333333 555555 777777 999999"},
        {"5: 8 bits, a table of three", ThreeByTwo(8, {0, 1, 2, 2, 1, 0}), "ff0000 00ff00 0000ff 0000ff 00ff00 ff0000"},
        {"6: 16 bits, masks after the header", ThreeByTwo(16, colours565), "ff0000 00ff00 0000ff ffffff 000000 ff00ff"},
        {"7: 16 bits, top-down", ThreeByTwo(16, colours565), "ff0000 00ff00 0000ff ffffff 000000 ff00ff"},
        {"8: 32 bits, 52-byte header", ThreeByTwo(32, colours32), six_colours},
        {"9: 32 bits, 56-byte header", ThreeByTwo(32, colours32), six_colours},
        {"10: 32 bits, 108-byte header", ThreeByTwo(32, colours32), six_colours},
        {"11: 32 bits, 124-byte header", ThreeByTwo(32, colours32), six_colours},
        {"12: 24 bits, 124-byte header", ThreeByTwo(24, colours24), six_colours},
        {"13: 32 bits, no masks", ThreeByTwo(32, colours24), six_colours},
    };
    // Pixels and expected text are those of case 1: only the order of the stored rows may differ,
    // not the picture.
    cases[1].picture.top_down = true;
    cases[2].picture.header_size = 12;
    cases[2].picture.palette = {0x000000, 0xFFFFFF};
    cases[3].picture.header_size = 12;
    // Sixteen even greys: entry 3 is 0x333333 and entry 15 is 0xFFFFFF, which is why indexes 3 and
    // 15 are expected as 333333 and ffffff.
    for (uint32_t i = 0; i < 16; ++i) cases[3].picture.palette.push_back(0x111111 * i);
    cases[4].picture.palette = {0xFF0000, 0x00FF00, 0x0000FF};
    // In the format a count of zero stands for a full table, 256 entries at 8 bits, so a table of
    // three has to state its size.
    cases[4].picture.colors_used = 3;
    // Goes through pointers so that the cases themselves change and not copies of them.
    for (Case* c : {&cases[5], &cases[6]}) {
        c->picture.compression = kit::kCompressionBitFields;
        c->picture.bit_masks = {0xF800, 0x07E0, 0x001F};
    }
    cases[6].picture.top_down = true;
    const uint32_t header_sizes[] = {52, 56, 108, 124};
    // Positions 7 to 10, the cases labelled 8 to 11: one picture and one set of masks, with only
    // the header size differing. The fourth mask covers the top byte, which is 0xFF in each value
    // of colours32.
    for (int i = 0; i < 4; ++i) {
        cases[7 + i].picture.header_size = header_sizes[i];
        cases[7 + i].picture.compression = kit::kCompressionBitFields;
        cases[7 + i].picture.bit_masks = {0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000};
    }
    cases[11].picture.header_size = 124;

    // One folder serves all the cases, as each decode writes in.bmp afresh.
    const std::string dir = MakeScratchDir("forms");
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, DecodedByImageMagick(dir, kit::BmpBytes(c.picture))) << c.what;
}

// The shipped pattern set and the demo's sample image: drawing them, writing
// them as BMP and PNG files. Standard C++ only; the build runs these as native
// tools before the plug-in's files are packed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using ByteVector = std::vector<uint8_t>;

// A pattern before it is written: 1, 4 or 8 bits with a full colour table
// (2, 16 or 256 entries), or 24 bits without one. pixels holds width × height
// values, the top row first: a colour table index, or 0xRRGGBB at 24 bits.
// A pixel is ink when its colour (after the table) has a blue byte of 0.
struct PatternImage {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bits = 24;
    std::vector<uint32_t> palette;  // 0xRRGGBB per entry
    std::vector<uint32_t> pixels;
};

struct ShippedPattern {
    const char* file_name;  // lower case, ends in ".bmp"
    void (*draw)(PatternImage& image);
};

// Every pattern of the set; the first is the default "mesh1.bmp".
extern const ShippedPattern kShippedPatterns[];
extern const int kShippedPatternCount;

// The whole file (14-byte file header, 40-byte info header, colour table,
// rows bottom-up padded to 4 bytes). 0 when the image is not one of the forms
// above (size below 1, other depth, table of the wrong size, index past it).
int EncodeBmp(const PatternImage& image, ByteVector* file);

// Writes every pattern into folder, which is created when missing. Bitmap
// files of the folder that are not part of the set are removed, so that the
// folder holds exactly the set. 1 on success; 0 with a message in *error.
int WritePatternSet(const std::string& folder, std::string* error);

// A picture of 8-bit red, green, blue triples, the top row first.
struct RgbImage {
    int32_t width = 0;
    int32_t height = 0;
    ByteVector rgb;
};

// A landscape of smooth gradients (sky, sun, hills, a lake) on which the
// tiled patterns are easy to see.
void DrawSampleScene(int32_t width, int32_t height, RgbImage* image);

// The whole PNG file: 8-bit RGB, no interlace. 0 when the image is empty or
// its buffer does not match its size.
int EncodePng(const RgbImage& image, ByteVector* file);

// Creates the folders of path as needed and writes bytes to it through a
// temporary file beside it, so that a reader never sees half a file.
int WriteFileReplacing(const std::string& path, const ByteVector& bytes, std::string* error);

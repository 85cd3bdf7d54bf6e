// Writing a pattern as an uncompressed Windows bitmap file.
#include "patterns/pattern_set.h"
#include "tests/kit/bmp_builder.h"

namespace {

constexpr int32_t kPixelsPerMetre = 2835;  // 72 dots per inch
constexpr int32_t kLargestSide = 4096;     // far above any pattern; keeps sizes in 32 bits

int IsWritable(const PatternImage& image)
{
    if (image.width < 1 || image.height < 1) return 0;
    if (image.width > kLargestSide || image.height > kLargestSide) return 0;
    size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    if (image.pixels.size() != count) return 0;
    if (image.bits == 24) {
        if (!image.palette.empty()) return 0;
        for (uint32_t pixel : image.pixels)
            if (pixel > 0xFFFFFFu) return 0;
        return 1;
    }
    if (image.bits != 1 && image.bits != 4 && image.bits != 8) return 0;
    size_t entries = size_t{1} << image.bits;
    if (image.palette.size() != entries) return 0;
    for (uint32_t pixel : image.pixels)
        if (pixel >= entries) return 0;
    return 1;
}

}  // namespace

int EncodeBmp(const PatternImage& image, ByteVector* file)
{
    if (!IsWritable(image)) return 0;
    // The plain form: 40-byte header, bottom-up, no compression; colours used
    // stay 0, since the table is complete for the depth.
    kit::BmpPicture picture;
    picture.width = image.width;
    picture.height = image.height;
    picture.bits = image.bits;
    picture.palette = image.palette;
    picture.pixels = image.pixels;
    picture.pixels_per_metre = kPixelsPerMetre;
    *file = kit::BmpBytes(picture);
    return 1;
}

// Checks a soft-selection run pixel by pixel: where the selection mask is 255
// the image is the filter's result, where it is 0 the original, and in between
// each component lies between the two. Reads binary PPM (P6) and PGM (P5)
// files of 8 bits, as ImageMagick writes them.
//   soft_selection_check ORIGINAL.ppm FILTERED.ppm RESULT.ppm MASK.pgm
// Exit status 0 when every pixel holds, 1 with the first one that does not.
#include <cstdio>
#include <cstdint>
#include <vector>

struct Picture {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint8_t> pixels;
};

static int ReadPicture(const char* path, Picture& picture)
{
    FILE* file = fopen(path, "rb");
    if (!file) return 0;
    char kind = 0;
    int maximum = 0;
    int read = fscanf(file, "P%c %d %d %d", &kind, &picture.width, &picture.height, &maximum) == 4 &&
               (kind == '5' || kind == '6') && maximum == 255 && fgetc(file) != EOF;
    if (read) {
        picture.channels = kind == '6' ? 3 : 1;
        picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height * picture.channels);
        read = fread(picture.pixels.data(), 1, picture.pixels.size(), file) == picture.pixels.size();
    }
    fclose(file);
    if (!read) fprintf(stderr, "%s: not an 8-bit PPM or PGM file\n", path);
    return read;
}

int main(int argc, char** argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: soft_selection_check ORIGINAL.ppm FILTERED.ppm RESULT.ppm MASK.pgm\n");
        return 2;
    }
    Picture original, filtered, result, mask;
    if (!ReadPicture(argv[1], original) || !ReadPicture(argv[2], filtered) || !ReadPicture(argv[3], result) ||
        !ReadPicture(argv[4], mask))
        return 2;
    for (const Picture* picture : {&filtered, &result, &mask})
        if (picture->width != original.width || picture->height != original.height) {
            fprintf(stderr, "the pictures differ in size\n");
            return 1;
        }
    int partly = 0;
    for (int y = 0; y < original.height; ++y)
        for (int x = 0; x < original.width; ++x) {
            const size_t at = static_cast<size_t>(y) * original.width + x;
            const int selected = mask.pixels[at];
            partly += selected > 0 && selected < 255;
            for (int c = 0; c < 3; ++c) {
                const int before = original.pixels[3 * at + c];
                const int after = filtered.pixels[3 * at + c];
                const int got = result.pixels[3 * at + c];
                const int low = before < after ? before : after;
                const int high = before < after ? after : before;
                const bool holds = selected == 255 ? got == after : selected == 0 ? got == before
                                                                                  : got >= low && got <= high;
                if (!holds) {
                    fprintf(stderr, "pixel %d,%d component %d: mask %d, original %d, filtered %d, result %d\n", x,
                            y, c, selected, before, after, got);
                    return 1;
                }
            }
        }
    // A mask without soft edges would not test the blending at all.
    if (partly == 0) {
        fprintf(stderr, "the mask has no partly selected pixel\n");
        return 1;
    }
    printf("%d partly selected pixels blended\n", partly);
    return 0;
}

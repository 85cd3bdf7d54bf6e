// make-sample OUT.png: writes the demo's sample picture.
#include "patterns/pattern_set.h"

#include <cstdio>

constexpr int32_t kSampleWidth = 800;
constexpr int32_t kSampleHeight = 600;

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: make-sample OUT.png\n");
        return 2;
    }
    RgbImage image;
    DrawSampleScene(kSampleWidth, kSampleHeight, &image);
    ByteVector file;
    std::string error;
    if (!EncodePng(image, &file)) {
        fprintf(stderr, "make-sample: the picture cannot be encoded\n");
        return 1;
    }
    // The picture is encoded wholly in memory before this call, so a failed encoding leaves an
    // existing OUT.png untouched. Only this step fills error, which is why the encoding failure
    // above prints a fixed text.
    if (!WriteFileReplacing(argv[1], file, &error)) {
        fprintf(stderr, "make-sample: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

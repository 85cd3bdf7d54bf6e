// Reading an image file through the host's codec layer, row by row into
// one row buffer, as the host does: the median wall time of several runs
// (the least and the most in brackets) and the pixels a second.
//
//   codec_read_bench FILE [RUNS]
#include "host/codecs/image_reader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int ReadImage(const char* path, int32_t* width, int32_t* height, const char** format)
{
    InputImage image;
    char why[kReasonSize] = "";
    if (!OpenInputImage(path, ImageReading{}, &image, why)) {
        fprintf(stderr, "codec_read_bench: %s: %s\n", path, why);
        return 0;
    }
    std::vector<uint8_t> row(size_t{3} * static_cast<size_t>(image.header.width));
    int ok = 1;
    for (int32_t y = 0; ok && y < image.header.height; ++y) ok = ReadInputImageRow(&image, y, row.data(), why);
    if (!ok) fprintf(stderr, "codec_read_bench: %s: %s\n", path, why);
    *width = image.header.width;
    *height = image.header.height;
    *format = image.codec->name;
    CloseInputImage(&image);
    return ok;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: codec_read_bench FILE [RUNS]\n");
        return 2;
    }
    const char* path = argv[1];
    int runs = argc > 2 ? atoi(argv[2]) : 5;
    if (runs < 1) runs = 1;
    std::vector<double> times;
    int32_t width = 0, height = 0;
    const char* format = "";
    for (int run = 0; run < runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        if (!ReadImage(path, &width, &height, &format)) return 1;
        times.push_back(Seconds(start));
    }
    double median = Median(times);
    printf("%s %d x %d, %d runs: %.3f s (%.3f .. %.3f), %.0f M pixels a second\n", format, width,
           height, runs, median, *std::min_element(times.begin(), times.end()),
           *std::max_element(times.begin(), times.end()), static_cast<double>(width) * height / median / 1e6);
    return 0;
}

// Tells where a picture stands, pixel for pixel, inside a larger one (a
// screenshot): both binary PPM (P6) files of 8 bits.
//   find_picture SCREEN.ppm PICTURE.ppm
// Prints "x,y" and exits 0 when it is there, exits 1 when not.
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <vector>

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

static int ReadPpm(const char* path, Picture& picture)
{
    FILE* file = fopen(path, "rb");
    if (!file) return 0;
    int maximum = 0;
    int read = fscanf(file, "P6 %d %d %d", &picture.width, &picture.height, &maximum) == 3 && maximum == 255 &&
               fgetc(file) != EOF;
    if (read) {
        picture.rgb.resize(3 * static_cast<size_t>(picture.width) * picture.height);
        read = fread(picture.rgb.data(), 1, picture.rgb.size(), file) == picture.rgb.size();
    }
    fclose(file);
    if (!read) fprintf(stderr, "%s: not an 8-bit PPM file\n", path);
    return read;
}

static bool StandsAt(const Picture& screen, const Picture& picture, int x, int y)
{
    const size_t row_bytes = 3 * static_cast<size_t>(picture.width);
    for (int row = 0; row < picture.height; ++row)
        if (memcmp(&screen.rgb[3 * (static_cast<size_t>(y + row) * screen.width + x)],
                   &picture.rgb[row_bytes * row], row_bytes) != 0)
            return false;
    return true;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: find_picture SCREEN.ppm PICTURE.ppm\n");
        return 2;
    }
    Picture screen, picture;
    if (!ReadPpm(argv[1], screen) || !ReadPpm(argv[2], picture)) return 2;
    for (int y = 0; y + picture.height <= screen.height; ++y)
        for (int x = 0; x + picture.width <= screen.width; ++x)
            if (StandsAt(screen, picture, x, y)) {
                printf("%d,%d\n", x, y);
                return 0;
            }
    return 1;
}

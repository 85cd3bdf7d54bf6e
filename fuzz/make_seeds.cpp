// make-fuzz-seeds DIR: writes the hostile pattern files into DIR/pattern, and
// settings and custom-colours files of telling sizes and contents into
// DIR/settings and DIR/custom_colors.
#include "fuzz/hostile_patterns.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

static int Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return 0;
    size_t put = bytes.empty() ? 0 : fwrite(bytes.data(), 1, bytes.size(), file);
    return fclose(file) == 0 && put == bytes.size();
}

// A settings record: colour, reserved word, pattern name, then `size` bytes of it.
static std::vector<uint8_t> Settings(uint32_t red, uint32_t green, uint32_t blue, const char* name,
                                     size_t size = 272)
{
    std::vector<uint8_t> record(272, 0);
    hostile::Put(record, 0, 4, red);
    hostile::Put(record, 4, 4, green);
    hostile::Put(record, 8, 4, blue);
    hostile::Put(record, 12, 4, 0xDEADBEEF);
    memcpy(record.data() + 16, name, strlen(name));
    record.resize(size, 0x41);
    return record;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: make-fuzz-seeds DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    int ok = 1;
    for (const hostile::HostilePattern& pattern : hostile::HostilePatterns())
        ok &= Write(dir + "/pattern/" + pattern.name + ".bmp", pattern.bytes);

    std::vector<uint8_t> unterminated = Settings(1, 2, 3, "");
    memset(unterminated.data() + 16, 'n', 256);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } settings[] = {
        {"ink", Settings(200, 100, 50, "mesh1.bmp")},
        {"paper", Settings(1, 2, 3, "paper.bmp")},
        {"out-of-range", Settings(300, 0xFFFFFFFF, 70000, "mesh1.bmp")},
        {"absent", Settings(0, 0, 0, "absent.bmp")},
        {"empty", {}},
        {"eight-bytes", Settings(9, 9, 0, "", 8)},
        {"long", Settings(4, 5, 6, "mesh1.bmp", 300)},
        {"unterminated-name", unterminated},
        {"path-in-name", Settings(7, 7, 7, "..\\zq_mesh\\mesh1.bmp")},
    };
    for (const auto& seed : settings) ok &= Write(dir + "/settings/" + seed.name, seed.bytes);

    for (size_t size : {0, 4, 50, 119, 120, 121, 4096}) {
        std::vector<uint8_t> colours(size);
        for (size_t i = 0; i < size; ++i) colours[i] = static_cast<uint8_t>(i * 37 + 1);
        ok &= Write(dir + "/custom_colors/" + std::to_string(size) + "-bytes", colours);
    }
    if (!ok) fprintf(stderr, "make-fuzz-seeds: cannot write into %s\n", dir.c_str());
    return ok ? 0 : 1;
}

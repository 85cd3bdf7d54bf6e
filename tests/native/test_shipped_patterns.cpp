// The shipped pattern set, read back through the plug-in's own loader, and the
// generator's BMP and PNG writers checked against ImageMagick as an outside
// decoder.
#include "pattern/convert.h"
#include "pattern/dib.h"
#include "patterns/pattern_set.h"
#include "platform/platform.h"
#include "image_oracle.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace {

// A pattern as the filter sees it: every pixel of its 24-bit copy.
struct LoadedPattern {
    std::string name;
    uint32_t stored_bits = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> colour;  // 0xRRGGBB, top row first
};

int32_t Wrap(int32_t value, int32_t size) { return ((value % size) + size) % size; }

uint32_t ColourAt(const LoadedPattern& pattern, int32_t x, int32_t y)
{
    return pattern.colour[static_cast<size_t>(Wrap(y, pattern.height)) * pattern.width +
                          Wrap(x, pattern.width)];
}

// The tile repeats, so coordinates wrap around its edges.
bool IsInk(const LoadedPattern& pattern, int32_t x, int32_t y)
{
    return (ColourAt(pattern, x, y) & 0xFFu) == 0;
}

// Loads a file as the filter does; false (with a test failure) when the
// loader refuses it.
bool LoadPattern(const std::string& path, LoadedPattern* pattern)
{
    PackedDib* dib = LoadPackedDib(path.c_str());
    EXPECT_NE(nullptr, dib) << path << " is refused by LoadPackedDib";
    if (!dib) return false;
    GetDibInfo(dib, &pattern->width, &pattern->height, &pattern->stored_bits);
    FreeBlock(dib);

    PackedDib* pattern24 = LoadPattern24(path.c_str());
    EXPECT_NE(nullptr, pattern24) << path << " has no 24-bit copy";
    if (!pattern24) return false;
    pattern->colour.assign(static_cast<size_t>(pattern->width) * pattern->height, 0);
    std::vector<uint8_t> row(3 * static_cast<size_t>(pattern->width));
    for (int32_t y = 0; y < pattern->height; ++y) {
        EXPECT_EQ(1, ReadBgrRow(pattern24, y, 0, pattern->width - 1, row.data()));
        for (int32_t x = 0; x < pattern->width; ++x)
            pattern->colour[static_cast<size_t>(y) * pattern->width + x] =
                uint32_t{row[3 * x + 2]} << 16 | uint32_t{row[3 * x + 1]} << 8 | row[3 * x];
    }
    FreeBlock(pattern24);
    pattern->name = std::filesystem::path(path).filename().string();
    return true;
}

// Writes the set into a fresh folder and loads every file found there.
std::map<std::string, LoadedPattern> GenerateAndLoadSet(std::string* folder_out = nullptr)
{
    std::string folder = MakeScratchDir("set") + "zq_mesh";
    std::string error;
    EXPECT_EQ(1, WritePatternSet(folder, &error)) << error;
    std::map<std::string, LoadedPattern> set;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        LoadedPattern pattern;
        if (LoadPattern(entry.path().string(), &pattern)) set[pattern.name] = pattern;
    }
    if (folder_out) *folder_out = folder;
    return set;
}

const LoadedPattern* Find(const std::map<std::string, LoadedPattern>& set, const std::string& name)
{
    auto found = set.find(name);
    return found == set.end() ? nullptr : &found->second;
}

TEST(ShippedPatterns, SetHoldsTheDefaultEveryDepthAndInkOnPaper)
{
    std::map<std::string, LoadedPattern> set = GenerateAndLoadSet();

    std::set<std::string> expected_names;
    for (int i = 0; i < kShippedPatternCount; ++i) expected_names.insert(kShippedPatterns[i].file_name);
    std::set<std::string> found_names;
    for (const auto& [name, pattern] : set) found_names.insert(name);
    EXPECT_EQ(expected_names, found_names);

    const LoadedPattern* mesh = Find(set, "mesh1.bmp");
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(1u, mesh->stored_bits);

    std::set<uint32_t> depths;
    for (const auto& [name, pattern] : set) {
        SCOPED_TRACE(name);
        depths.insert(pattern.stored_bits);
        EXPECT_LE(name.size(), 12u);
        EXPECT_EQ(".bmp", name.substr(name.size() - 4));
        for (char c : name) EXPECT_FALSE(c >= 'A' && c <= 'Z');
        EXPECT_GE(pattern.width, 2);
        EXPECT_LE(pattern.width, 64);
        EXPECT_GE(pattern.height, 2);
        EXPECT_LE(pattern.height, 64);

        int ink = 0;
        for (int32_t y = 0; y < pattern.height; ++y)
            for (int32_t x = 0; x < pattern.width; ++x) ink += IsInk(pattern, x, y);
        EXPECT_GT(ink, 0) << "no ink";
        EXPECT_LT(ink, pattern.width * pattern.height) << "no paper";
    }
    EXPECT_EQ((std::set<uint32_t>{1, 4, 8, 24}), depths);
}

// The palette files are there to exercise the colour table lookup: their ink
// is a colour with blue 0, not just black, and their paper comes in shades.
TEST(ShippedPatterns, PaletteFilesUseColouredInkAndSeveralPaperColours)
{
    std::map<std::string, LoadedPattern> set = GenerateAndLoadSet();
    std::set<uint32_t> depths_with_coloured_ink;
    for (const auto& [name, pattern] : set) {
        if (pattern.stored_bits != 4 && pattern.stored_bits != 8) continue;
        std::set<uint32_t> ink;
        std::set<uint32_t> paper;
        for (uint32_t colour : pattern.colour) ((colour & 0xFFu) == 0 ? ink : paper).insert(colour);
        if (ink.count(0) == 0 && paper.size() >= 2) depths_with_coloured_ink.insert(pattern.stored_bits);
    }
    EXPECT_EQ((std::set<uint32_t>{4, 8}), depths_with_coloured_ink);
}

// ImageMagick reads the file header's pixel offset, which the plug-in's loader
// passes over; both must see the same picture.
TEST(ShippedPatterns, AnOutsideDecoderSeesTheSamePixels)
{
    std::string folder;
    std::map<std::string, LoadedPattern> set = GenerateAndLoadSet(&folder);
    ASSERT_FALSE(set.empty());
    for (const auto& [name, pattern] : set) {
        SCOPED_TRACE(name);
        std::string size;
        Bytes rgb = oracle::ImageMagickRgb(folder + "/" + name, &size);
        EXPECT_EQ(oracle::SizeText(pattern.width, pattern.height), size);
        ASSERT_EQ(3 * pattern.colour.size(), rgb.size());
        for (size_t i = 0; i < pattern.colour.size(); ++i) {
            uint32_t decoded = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
            ASSERT_EQ(pattern.colour[i], decoded) << "pixel " << i % pattern.width << ", " << i / pattern.width;
        }
    }
}

TEST(ShippedPatterns, WritingReplacesTheBitmapsTheFolderHeld)
{
    std::string folder = MakeScratchDir("old") + "a/b/zq_mesh/";
    std::string error;
    ASSERT_EQ(1, WritePatternSet(folder, &error)) << error;  // the folders are created
    WriteFileBytes(folder + "mesh1.bmp", Bytes{'B', 'M', 0});
    WriteFileBytes(folder + "retired.bmp", Bytes(100, 0));
    WriteFileBytes(folder + "OLD.BMP", Bytes(100, 0));
    WriteFileBytes(folder + "notes.txt", Bytes{'x'});

    ASSERT_EQ(1, WritePatternSet(folder, &error)) << error;
    LoadedPattern mesh;
    EXPECT_TRUE(LoadPattern(folder + "mesh1.bmp", &mesh));
    EXPECT_FALSE(FileExists(folder + "retired.bmp"));
    EXPECT_FALSE(FileExists(folder + "OLD.BMP"));
    EXPECT_TRUE(FileExists(folder + "notes.txt"));
    EXPECT_FALSE(FileExists(folder + "mesh1.bmp.part"));
}

// Line patterns: every ink pixel lies on a line of ink that runs through the
// whole tile in one of the pattern's directions and, wrapping at the edges,
// goes on into the next tile, so that the lines meet without a seam.
enum LineDirection { kAcross = 1, kDown = 2, kRising = 4, kFalling = 8 };

bool LineIsInk(const LoadedPattern& pattern, int32_t x, int32_t y, int direction)
{
    int32_t dx = direction == kDown ? 0 : 1;
    int32_t dy = direction == kAcross ? 0 : direction == kDown ? 1 : direction == kRising ? -1 : 1;
    for (int32_t step = 0; step < pattern.width * pattern.height; ++step)
        if (!IsInk(pattern, x + step * dx, y + step * dy)) return false;
    return true;
}

TEST(ShippedPatterns, LinesRunUnbrokenAcrossTheTile)
{
    struct Case {
        const char* name;
        int directions;
    };
    const Case cases[] = {
        {"mesh1.bmp", kAcross | kDown},  // 1: the default grid
        {"mesh2.bmp", kAcross | kDown},  // 2: fine grid
        {"mesh3.bmp", kAcross | kDown},  // 3: coarse grid, 24 bits
        {"lines.bmp", kAcross},          // 4: odd height
        {"hatch.bmp", kRising},          // 5: 4 bits
        {"xhatch.bmp", kRising | kFalling},  // 6: 8 bits
    };
    std::map<std::string, LoadedPattern> set = GenerateAndLoadSet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadedPattern* pattern = Find(set, c.name);
        ASSERT_NE(nullptr, pattern);
        int directions_seen = 0;
        for (int32_t y = 0; y < pattern->height; ++y)
            for (int32_t x = 0; x < pattern->width; ++x) {
                if (!IsInk(*pattern, x, y)) continue;
                int on_line = 0;
                for (int direction = kAcross; direction <= kFalling; direction <<= 1)
                    if ((c.directions & direction) && LineIsInk(*pattern, x, y, direction)) {
                        on_line = 1;
                        directions_seen |= direction;
                    }
                EXPECT_TRUE(on_line) << "ink off the lines at " << x << ", " << y;
            }
        EXPECT_EQ(c.directions, directions_seen);
    }
}

// Checkers: square cells of one colour, each unlike its neighbours across
// every edge, the tile's own edges included.
TEST(ShippedPatterns, CheckersAlternateAcrossTileEdges)
{
    struct Case {
        const char* name;
        int32_t cell;
    };
    const Case cases[] = {{"checker.bmp", 1}, {"checker4.bmp", 4}};
    std::map<std::string, LoadedPattern> set = GenerateAndLoadSet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadedPattern* pattern = Find(set, c.name);
        ASSERT_NE(nullptr, pattern);
        for (int32_t y = 0; y < pattern->height; ++y)
            for (int32_t x = 0; x < pattern->width; ++x) {
                bool ink = IsInk(*pattern, x, y);
                ASSERT_EQ(ink, IsInk(*pattern, x - x % c.cell, y - y % c.cell)) << x << ", " << y;
                ASSERT_NE(ink, IsInk(*pattern, x + c.cell, y)) << x << ", " << y;
                ASSERT_NE(ink, IsInk(*pattern, x, y + c.cell)) << x << ", " << y;
            }
    }
}

// One dot: its pixels, counted with the tile wrapping around, and the extent
// of its bounding box on either axis.
struct Dot {
    int32_t pixels = 0;
    int32_t extent_x = 0;
    int32_t extent_y = 0;
};

// The dots of a tile, each followed across the tile's edges as it repeats.
std::vector<Dot> FindDots(const LoadedPattern& pattern)
{
    std::vector<Dot> dots;
    std::vector<uint8_t> seen(pattern.colour.size(), 0);
    for (int32_t start_y = 0; start_y < pattern.height; ++start_y)
        for (int32_t start_x = 0; start_x < pattern.width; ++start_x) {
            size_t start = static_cast<size_t>(start_y) * pattern.width + start_x;
            if (seen[start] || !IsInk(pattern, start_x, start_y)) continue;
            // Unwrapped positions, so a dot cut by the tile's edge keeps its shape.
            std::vector<std::pair<int32_t, int32_t>> stack = {{start_x, start_y}};
            seen[start] = 1;
            Dot dot;
            int32_t min_x = start_x, max_x = start_x, min_y = start_y, max_y = start_y;
            while (!stack.empty()) {
                auto [x, y] = stack.back();
                stack.pop_back();
                ++dot.pixels;
                min_x = std::min(min_x, x), max_x = std::max(max_x, x);
                min_y = std::min(min_y, y), max_y = std::max(max_y, y);
                const int32_t steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (const auto& step : steps) {
                    int32_t nx = x + step[0];
                    int32_t ny = y + step[1];
                    size_t at = static_cast<size_t>(Wrap(ny, pattern.height)) * pattern.width +
                                Wrap(nx, pattern.width);
                    if (seen[at] || !IsInk(pattern, nx, ny)) continue;
                    seen[at] = 1;
                    stack.push_back({nx, ny});
                }
            }
            dot.extent_x = max_x - min_x + 1;
            dot.extent_y = max_y - min_y + 1;
            dots.push_back(dot);
        }
    return dots;
}

TEST(ShippedPatterns, DotsAreRoundAlikeAndEvenlySpread)
{
    struct Case {
        const char* name;
        int dots_per_tile;  // 2 on the grid turned by 45 degrees
    };
    const Case cases[] = {{"dots1.bmp", 2}, {"dots2.bmp", 2}, {"dots3.bmp", 1}};
    std::map<std::string, LoadedPattern> set = GenerateAndLoadSet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadedPattern* pattern = Find(set, c.name);
        ASSERT_NE(nullptr, pattern);
        std::vector<Dot> dots = FindDots(*pattern);
        ASSERT_EQ(static_cast<size_t>(c.dots_per_tile), dots.size());
        for (const Dot& dot : dots) {
            EXPECT_EQ(dots[0].pixels, dot.pixels);
            EXPECT_EQ(dot.extent_x, dot.extent_y);
            // A disc fills pi/4 of its box; a square would fill all of it.
            double fill = dot.pixels / double(dot.extent_x * dot.extent_y);
            EXPECT_GT(fill, 0.6);
            EXPECT_LT(fill, 0.9);
        }
        if (c.dots_per_tile == 2) {
            // The second dot sits in the middle of the square the first ones span.
            for (int32_t y = 0; y < pattern->height; ++y)
                for (int32_t x = 0; x < pattern->width; ++x)
                    ASSERT_EQ(IsInk(*pattern, x, y),
                              IsInk(*pattern, x + pattern->width / 2, y + pattern->height / 2));
        }
    }
}

RgbImage MakeImage(int32_t width, int32_t height, const std::function<uint8_t(int32_t x, int32_t y, int c)>& value)
{
    RgbImage image;
    image.width = width;
    image.height = height;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) image.rgb.push_back(value(x, y, c));
    return image;
}

// ImageMagick refuses a file whose chunk CRC or zlib Adler-32 is wrong, so an
// exact decode covers both sums as well as the pixels.
void ExpectDecodesTo(const RgbImage& image, const std::string& path)
{
    ByteVector file;
    ASSERT_EQ(1, EncodePng(image, &file));
    std::string error;
    ASSERT_EQ(1, WriteFileReplacing(path, file, &error)) << error;
    std::string size;
    Bytes rgb = oracle::ImageMagickRgb(path, &size);
    EXPECT_EQ(oracle::SizeText(image.width, image.height), size);
    ASSERT_EQ(image.rgb.size(), rgb.size());
    for (size_t i = 0; i < rgb.size(); ++i)
        ASSERT_EQ(image.rgb[i], rgb[i]) << "byte " << i << " of " << image.width << " x " << image.height;
}

TEST(SampleImage, DecodesExactlyAndShowsAScene)
{
    RgbImage scene;
    DrawSampleScene(800, 600, &scene);
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 2 < scene.rgb.size(); i += 3)
        colours.insert(uint32_t{scene.rgb[i]} << 16 | uint32_t{scene.rgb[i + 1]} << 8 | scene.rgb[i + 2]);
    // Smooth gradients, not a few flat areas.
    EXPECT_GT(colours.size(), 5000u);
    ExpectDecodesTo(scene, MakeScratchDir("scene") + "out/sample.png");
}

TEST(SampleImage, EncodersRefuseInconsistentPictures)
{
    ByteVector file{1, 2, 3};
    RgbImage empty;
    EXPECT_EQ(0, EncodePng(empty, &file));
    RgbImage short_buffer = MakeImage(4, 4, [](int32_t, int32_t, int) { return uint8_t(1); });
    short_buffer.rgb.pop_back();
    EXPECT_EQ(0, EncodePng(short_buffer, &file));

    PatternImage good;
    good.width = 2;
    good.height = 1;
    good.bits = 1;
    good.palette = {0x000000, 0xFFFFFF};
    good.pixels = {0, 1};
    ASSERT_EQ(1, EncodeBmp(good, &file));

    struct Case {
        const char* label;
        void (*spoil)(PatternImage&);
    };
    const Case cases[] = {
        {"1: index past the table", [](PatternImage& p) { p.pixels[1] = 2; }},
        {"2: table too small", [](PatternImage& p) { p.palette.pop_back(); }},
        {"3: depth not written", [](PatternImage& p) { p.bits = 16; }},
        {"4: pixels missing", [](PatternImage& p) { p.pixels.pop_back(); }},
        {"5: no width", [](PatternImage& p) { p.width = 0; p.pixels.clear(); }},
        {"6: table at 24 bits", [](PatternImage& p) { p.bits = 24; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PatternImage image = good;
        c.spoil(image);
        ByteVector untouched{9};
        EXPECT_EQ(0, EncodeBmp(image, &untouched));
        EXPECT_EQ(ByteVector{9}, untouched);
    }
}

}  // namespace

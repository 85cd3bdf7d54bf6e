// The patterns of the shipped set. Each is drawn as an ink mask on a tile that
// repeats seamlessly from the image's top-left corner, then coloured: palette
// files carry a coloured ink (blue 0) and paper shaded by the distance to the
// nearest ink (blue above 0), so that every conversion path has real use.
#include "patterns/pattern_set.h"

#include <cmath>
#include <cstdlib>
#include <deque>

namespace {

struct InkMask {
    int32_t width;
    int32_t height;
    std::vector<uint8_t> ink;  // 1 for ink, top row first
};

struct Tint {
    uint32_t ink;        // inside the ink
    uint32_t ink_edge;   // ink pixels next to paper
    uint32_t paper_near; // paper beside the ink
    uint32_t paper_far;  // paper farthest from it
};

constexpr Tint kBlackOnWhite = {0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF};
constexpr Tint kYellowOnCream = {0xFFCC00, 0xF0B400, 0xEEE6C8, 0xFFFFF4};
constexpr Tint kDarkRedOnRose = {0x8C1400, 0xB43C00, 0xF0D4CC, 0xFFFAF6};
constexpr Tint kGreenOnIce = {0x1E5A00, 0x2E7A00, 0xD4E4F0, 0xFAFCFF};
constexpr Tint kBrownOnSand = {0x3C2800, 0x6E4A00, 0xE6DCC8, 0xFFFDF8};
constexpr Tint kBlackOnGrey = {0x000000, 0x3C3C00, 0xC8C8D0, 0xFFFFFF};

// Palette layout of 4- and 8-bit patterns: two ink entries, then paper shades.
constexpr uint32_t kInkIndex = 0;
constexpr uint32_t kInkEdgeIndex = 1;
constexpr uint32_t kFirstPaperIndex = 2;

InkMask BlankMask(int32_t width, int32_t height)
{
    return InkMask{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, 0)};
}

size_t At(const InkMask& mask, int32_t x, int32_t y)
{
    return static_cast<size_t>(y) * mask.width + x;
}

int32_t Wrap(int32_t value, int32_t size) { return ((value % size) + size) % size; }

// Lines of the given thickness along the top row and the left column.
InkMask MeshMask(int32_t size, int32_t thickness)
{
    InkMask mask = BlankMask(size, size);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) mask.ink[At(mask, x, y)] = x < thickness || y < thickness;
    return mask;
}

InkMask HorizontalLinesMask(int32_t width, int32_t height)
{
    InkMask mask = BlankMask(width, height);
    for (int32_t x = 0; x < width; ++x) mask.ink[At(mask, x, 0)] = 1;
    return mask;
}

// Diagonals across a square tile: rising ones (lower left to upper right)
// keep x + y fixed, falling ones keep x − y fixed; taken modulo the tile's
// side, each runs on into the next tile.
InkMask DiagonalMask(int32_t size, int32_t thickness, bool rising, bool falling)
{
    InkMask mask = BlankMask(size, size);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            bool on_rising = rising && Wrap(x + y, size) < thickness;
            bool on_falling = falling && Wrap(x - y, size) < thickness;
            mask.ink[At(mask, x, y)] = on_rising || on_falling;
        }
    return mask;
}

InkMask CheckerMask(int32_t size, int32_t cell)
{
    InkMask mask = BlankMask(size, size);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) mask.ink[At(mask, x, y)] = (x / cell + y / cell) % 2 == 0;
    return mask;
}

// Distance from a pixel centre to a dot centre along one axis, the nearest
// copy of the dot in the neighbouring tiles included.
double WrappedOffset(double pixel_centre, double dot_centre, int32_t size)
{
    double offset = std::fabs(pixel_centre - dot_centre);
    return offset < size - offset ? offset : size - offset;
}

// Round dots on a square tile: one in the middle, or, on the grid turned by
// 45 degrees, one at each quarter diagonal point.
InkMask DotMask(int32_t size, double radius, bool turned_grid)
{
    InkMask mask = BlankMask(size, size);
    double quarter = size / 4.0;
    double centres[2][2] = {{size / 2.0, size / 2.0}, {0, 0}};
    int dots = 1;
    if (turned_grid) {
        centres[0][0] = centres[0][1] = quarter;
        centres[1][0] = centres[1][1] = 3 * quarter;
        dots = 2;
    }
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x)
            for (int d = 0; d < dots; ++d) {
                double dx = WrappedOffset(x + 0.5, centres[d][0], size);
                double dy = WrappedOffset(y + 0.5, centres[d][1], size);
                if (dx * dx + dy * dy <= radius * radius) mask.ink[At(mask, x, y)] = 1;
            }
    return mask;
}

// Steps from each paper pixel to the nearest ink (8 neighbours, across the
// tile's edges as it repeats); 0 on ink.
std::vector<int32_t> DistanceToInk(const InkMask& mask)
{
    std::vector<int32_t> distance(mask.ink.size(), -1);
    std::deque<size_t> queue;
    for (size_t i = 0; i < mask.ink.size(); ++i)
        if (mask.ink[i]) {
            distance[i] = 0;
            queue.push_back(i);
        }
    while (!queue.empty()) {
        size_t i = queue.front();
        queue.pop_front();
        int32_t x = static_cast<int32_t>(i % mask.width);
        int32_t y = static_cast<int32_t>(i / mask.width);
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                size_t next = At(mask, Wrap(x + dx, mask.width), Wrap(y + dy, mask.height));
                if (distance[next] >= 0) continue;
                distance[next] = distance[i] + 1;
                queue.push_back(next);
            }
    }
    return distance;
}

bool TouchesPaper(const InkMask& mask, int32_t x, int32_t y)
{
    const int32_t steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& step : steps)
        if (!mask.ink[At(mask, Wrap(x + step[0], mask.width), Wrap(y + step[1], mask.height))])
            return true;
    return false;
}

uint32_t Mix(uint32_t from, uint32_t to, double t)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        double a = (from >> shift) & 0xFFu;
        double b = (to >> shift) & 0xFFu;
        out |= static_cast<uint32_t>(std::lround(a + (b - a) * t)) << shift;
    }
    return out;
}

// Colours the mask at the given depth. At 1 bit: entry 0 ink, entry 1 paper.
// Deeper: ink, ink edge, then paper levels from near to far; at 24 bits the
// same colours stand in the pixels.
void Paint(PatternImage& image, uint16_t bits, const InkMask& mask, const Tint& tint)
{
    image.width = mask.width;
    image.height = mask.height;
    image.bits = bits;
    image.palette.clear();
    image.pixels.assign(mask.ink.size(), 0);

    if (bits == 1) {
        image.palette = {tint.ink, tint.paper_far};
        for (size_t i = 0; i < mask.ink.size(); ++i) image.pixels[i] = mask.ink[i] ? 0 : 1;
        return;
    }

    std::vector<int32_t> distance = DistanceToInk(mask);
    int32_t farthest = 1;
    for (int32_t d : distance)
        if (d > farthest) farthest = d;
    // 24 bits shade as finely as 8 bits do.
    uint32_t paper_levels = (bits == 4 ? 16u : 256u) - kFirstPaperIndex;
    if (bits != 24) {
        image.palette.assign(size_t{1} << bits, tint.paper_far);
        image.palette[kInkIndex] = tint.ink;
        image.palette[kInkEdgeIndex] = tint.ink_edge;
        for (uint32_t level = 0; level < paper_levels; ++level)
            image.palette[kFirstPaperIndex + level] =
                Mix(tint.paper_near, tint.paper_far, level / double(paper_levels - 1));
    }

    for (int32_t y = 0; y < mask.height; ++y)
        for (int32_t x = 0; x < mask.width; ++x) {
            size_t i = At(mask, x, y);
            uint32_t index = 0;
            if (mask.ink[i]) {
                index = TouchesPaper(mask, x, y) ? kInkEdgeIndex : kInkIndex;
            } else {
                // Distance 1 … farthest spread over all paper levels.
                uint32_t step = static_cast<uint32_t>(distance[i] - 1);
                uint32_t span = static_cast<uint32_t>(farthest > 1 ? farthest - 1 : 1);
                index = kFirstPaperIndex + step * (paper_levels - 1) / span;
            }
            if (bits == 24) {
                uint32_t level = index - kFirstPaperIndex;
                image.pixels[i] = index == kInkIndex       ? tint.ink
                                  : index == kInkEdgeIndex ? tint.ink_edge
                                                           : Mix(tint.paper_near, tint.paper_far,
                                                                 level / double(paper_levels - 1));
            } else {
                image.pixels[i] = index;
            }
        }
}

void DrawMesh(PatternImage& image) { Paint(image, 1, MeshMask(8, 1), kBlackOnWhite); }
void DrawFineMesh(PatternImage& image) { Paint(image, 1, MeshMask(4, 1), kBlackOnWhite); }
void DrawCoarseMesh(PatternImage& image) { Paint(image, 24, MeshMask(16, 1), kBlackOnGrey); }
void DrawLines(PatternImage& image) { Paint(image, 1, HorizontalLinesMask(2, 3), kBlackOnWhite); }
void DrawHatch(PatternImage& image) { Paint(image, 4, DiagonalMask(8, 2, true, false), kYellowOnCream); }
void DrawCrossHatch(PatternImage& image) { Paint(image, 8, DiagonalMask(8, 1, true, true), kDarkRedOnRose); }
void DrawFineDots(PatternImage& image) { Paint(image, 8, DotMask(8, 1.6, true), kDarkRedOnRose); }
void DrawDots(PatternImage& image) { Paint(image, 8, DotMask(16, 3.3, true), kBrownOnSand); }
void DrawBigDots(PatternImage& image) { Paint(image, 24, DotMask(32, 7.5, false), kBlackOnGrey); }
void DrawChecker(PatternImage& image) { Paint(image, 1, CheckerMask(2, 1), kBlackOnWhite); }
void DrawCoarseChecker(PatternImage& image) { Paint(image, 4, CheckerMask(8, 4), kGreenOnIce); }

}  // namespace

const ShippedPattern kShippedPatterns[] = {
    {"mesh1.bmp", DrawMesh},           // 8 × 8 grid of 1-pixel lines
    {"mesh2.bmp", DrawFineMesh},       // 4 × 4 grid
    {"mesh3.bmp", DrawCoarseMesh},     // 16 × 16 grid
    {"lines.bmp", DrawLines},          // a horizontal line every third row
    {"hatch.bmp", DrawHatch},          // rising diagonals
    {"xhatch.bmp", DrawCrossHatch},    // rising and falling diagonals
    {"dots1.bmp", DrawFineDots},       // small dots, grid turned by 45 degrees
    {"dots2.bmp", DrawDots},           // medium dots, grid turned by 45 degrees
    {"dots3.bmp", DrawBigDots},        // large dots on a square grid
    {"checker.bmp", DrawChecker},      // 1-pixel checkerboard
    {"checker4.bmp", DrawCoarseChecker}, // 4-pixel squares
};
const int kShippedPatternCount = static_cast<int>(sizeof kShippedPatterns / sizeof kShippedPatterns[0]);

// The plain per-pixel ink rule, the reference every filter run and preview is
// checked against: image pixel (x, y) takes the fill colour when pattern pixel
// (x mod width, y mod height) is ink, pattern row 0 being the top.
// Header-only, standard C++ only.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kit {

// Which pixels of a pattern are ink: ink[y * width + x] is 1 for ink, row 0 the top.
struct InkMap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> ink;
};

template <typename IsInk>
InkMap InkMapOf(int32_t width, int32_t height, IsInk is_ink)
{
    InkMap map{width, height, {}};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) map.ink.push_back(is_ink(x, y) ? 1 : 0);
    return map;
}

// Rows of '#' (ink) and any other character (paper), the top row first.
inline InkMap InkMapOfText(const std::vector<std::string>& rows)
{
    const int32_t width = rows.empty() ? 0 : static_cast<int32_t>(rows[0].size());
    return InkMapOf(width, static_cast<int32_t>(rows.size()),
                    [&](int32_t x, int32_t y) { return rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#'; });
}

// Ink under image pixel (x, y), x and y at least 0, the pattern tiled from the
// image's top-left corner.
inline bool TiledInk(const InkMap& map, int32_t x, int32_t y)
{
    return map.ink[static_cast<size_t>(y % map.height) * static_cast<size_t>(map.width) +
                   static_cast<size_t>(x % map.width)] != 0;
}

// Image row y (width pixels of blue, green, red) as the rule leaves it.
inline void PaintInkRow(uint8_t* row, int32_t width, int32_t y, const InkMap& map, const uint8_t fill_bgr[3])
{
    for (int32_t x = 0; x < width; ++x)
        if (TiledInk(map, x, y)) memcpy(row + 3 * static_cast<size_t>(x), fill_bgr, 3);
}

// An image of rows top to bottom, 3 bytes a pixel, as the rule leaves it.
inline std::vector<uint8_t> InkRuleResult(const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                                          const InkMap& map, const uint8_t fill_bgr[3])
{
    std::vector<uint8_t> out = pixels;
    for (int32_t y = 0; y < height; ++y)
        PaintInkRow(out.data() + 3 * static_cast<size_t>(width) * static_cast<size_t>(y), width, y, map, fill_bgr);
    return out;
}

}  // namespace kit

/*
 * Converts between colour components and client positions, both for painting the disc and bars and
 * for placing markers and following the pointer. The row builders take each pixel's colour from
 * DiscPixelHueSat, ValueBarGrey or ChannelBarLevel and store it through PutPixel; the marker and
 * drag functions map the same axes forwards and back. Nothing is kept between calls. Truncation
 * differs between the directions, so a dragged colour can be slightly off the painted one.
 */
#include "colorsel/geometry.h"

#include "colorsel/hsv.h"

#include <cmath>

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kOneIn255 = 0.00392156862745098;

// Pointer positions come from the whole screen; 64 bits keep their squares
// and products exact.
static int64_t SquaredDistance(int64_t dx, int64_t dy) { return dx * dx + dy * dy; }

static int32_t ClampComponent(int64_t value)
{
    if (value <= 0) return 0;
    if (value >= 255) return 255;
    return static_cast<int32_t>(value);
}

// Does no bounds check: the row must hold 3 bytes for every column up to x.
static void PutPixel(uint8_t* row, int32_t x, int32_t red, int32_t green, int32_t blue)
{
    row[3 * x] = static_cast<uint8_t>(blue);
    row[3 * x + 1] = static_cast<uint8_t>(green);
    row[3 * x + 2] = static_cast<uint8_t>(red);
}

// Outside the disc, hue and sat stay untouched. A radius of 0 rejects every point, so the division
// below is not reached. With radius 100, (150, 100) gives hue 180 and saturation 127.
int DiscPixelHueSat(int32_t x, int32_t y, int32_t radius, int32_t* hue, int32_t* sat)
{
    int64_t dx = static_cast<int64_t>(x) - radius;
    int64_t dy = static_cast<int64_t>(y) - radius;
    int64_t d2 = SquaredDistance(dx, dy);
    if (d2 >= static_cast<int64_t>(radius) * radius) return 0;
    *hue = static_cast<int32_t>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) *
                                    kDegreesPerRadian +
                                180.0);
    *sat = static_cast<int32_t>((std::sqrt(static_cast<double>(d2)) / radius) * 255.0);
    return 1;
}

void BuildDiscRow(int32_t y, int32_t width, int32_t height, uint8_t* row)
{
    // Columns beyond the disc turn grey, and a control narrower than its height cuts the disc off.
    int32_t radius = height / 2;
    for (int32_t x = 0; x < width; ++x) {
        int32_t hue = 0, sat = 0;
        int32_t red = kDiscOutsideGrey, green = kDiscOutsideGrey, blue = kDiscOutsideGrey;
        if (DiscPixelHueSat(x, y, radius, &hue, &sat)) HsvToRgb(hue, sat, 255, &red, &green, &blue);
        PutPixel(row, x, red, green, blue);
    }
}

int32_t ValueBarGrey(int32_t y, int32_t height)
{
    // A bar of one row has no ramp; it shows white.
    if (height < 2) return 255;
    return 255 - (255 * y) / (height - 1);
}

void BuildValueBarRow(int32_t y, int32_t width, int32_t height, uint8_t* row)
{
    int32_t grey = ValueBarGrey(y, height);
    for (int32_t x = 0; x < width; ++x) PutPixel(row, x, grey, grey, grey);
}

int32_t ChannelBarLevel(int32_t x, int32_t width)
{
    // A bar of one column has no ramp; it shows the full primary.
    if (width < 2) return 255;
    return (255 * x) / (width - 1);
}

void BuildChannelBarRow(int32_t channel, int32_t width, uint8_t* row)
{
    for (int32_t x = 0; x < width; ++x) {
        int32_t level = ChannelBarLevel(x, width);
        PutPixel(row, x, channel == 0 ? level : 0, channel == 1 ? level : 0, channel == 2 ? level : 0);
    }
}

void DiscMarkerPosition(int32_t h, int32_t s, int32_t radius, int32_t* x, int32_t* y)
{
    // Undoes the 180 degrees that painting and dragging add to the atan2 angle.
    double angle = (h - 180) * kRadiansPerDegree;
    // The products in this order: the last digit of the truncation shows, as
    // with hue 0, whose sine of -pi is a tiny negative number.
    *x = static_cast<int32_t>(radius + ((std::cos(angle) * s) * radius) * kOneIn255);
    *y = static_cast<int32_t>(radius + ((std::sin(angle) * s) * radius) * kOneIn255);
}

int32_t ValueMarkerRow(int32_t v, int32_t height) { return height - (height * v) / 255; }

// Scaling by width - 1 keeps value 255 on the last column.
int32_t ChannelMarkerColumn(int32_t value, int32_t width) { return ((width - 1) * value) / 255; }

// Truncates the angle before adding 180, whereas painting adds first: at -45.5 degrees this gives
// 135, the painted pixel 134.
void DiscDragHueSat(int32_t x, int32_t y, int32_t radius, int32_t* h, int32_t* s)
{
    int64_t dx = static_cast<int64_t>(x) - radius;
    int64_t dy = static_cast<int64_t>(y) - radius;
    *h = static_cast<int32_t>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) *
                              kDegreesPerRadian) +
         180;
    // The distance loses its fraction before scaling: 50 right and 50 down of the centre is 70, so
    // radius 100 gives 178.
    int64_t distance = static_cast<int64_t>(std::sqrt(static_cast<double>(SquaredDistance(dx, dy))));
    // A disc without a radius has only its centre and its outside.
    if (radius <= 0) {
        *s = distance == 0 ? 0 : 255;
        return;
    }
    *s = ClampComponent((distance * 255) / radius);
}

int32_t ValueBarDragValue(int32_t y, int32_t height)
{
    if (height < 2) return y < 0 ? 255 : 0;
    // Counts up from the bottom row: at height 101, row 50 gives 127, and row -5 gives 267,
    // clamped to 255.
    return ClampComponent(((static_cast<int64_t>(height) - y - 1) * 255) / (height - 1));
}

int32_t ChannelBarDragValue(int32_t x, int32_t width)
{
    if (width < 2) return x > 0 ? 255 : 0;
    return ClampComponent((static_cast<int64_t>(x) * 255) / (width - 1));
}

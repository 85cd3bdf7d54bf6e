// The demo's sample picture: an evening lake under a low sun, far hills and a
// green shore, drawn from smooth gradients so that a pattern laid over it is
// easy to tell apart from the picture.
#include "patterns/pattern_set.h"

#include <cmath>

namespace {

struct Colour {
    double r, g, b;
};

Colour Mix(Colour a, Colour b, double t)
{
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

double Clamp01(double t) { return t < 0 ? 0 : t > 1 ? 1 : t; }

double SmoothStep(double edge0, double edge1, double t)
{
    double s = Clamp01((t - edge0) / (edge1 - edge0));
    return s * s * (3 - 2 * s);
}

// Positions in units of the picture's height, so the scene keeps its shape at
// any size: x runs 0 … width / height, y runs 0 … 1 from the top.
struct Layout {
    double aspect;
    double pixel;  // one pixel in these units
    double horizon;
    double sun_x, sun_y, sun_radius;
};

Layout MakeLayout(int32_t width, int32_t height)
{
    Layout layout;
    layout.aspect = double(width) / height;
    layout.pixel = 1.0 / height;
    layout.horizon = 0.58;
    layout.sun_x = 0.68 * layout.aspect;
    layout.sun_y = 0.40;
    layout.sun_radius = 0.055;
    return layout;
}

Colour Sky(const Layout& layout, double x, double y)
{
    const Colour zenith = {38, 70, 150};
    const Colour middle = {118, 150, 204};
    const Colour horizon_glow = {250, 196, 150};
    double t = Clamp01(y / layout.horizon);
    Colour sky = t < 0.55 ? Mix(zenith, middle, SmoothStep(0, 0.55, t))
                          : Mix(middle, horizon_glow, SmoothStep(0.55, 1.0, t));

    double dx = x - layout.sun_x;
    double dy = y - layout.sun_y;
    double distance = std::sqrt(dx * dx + dy * dy);
    double glow = 0.65 * std::exp(-(distance / 0.22) * (distance / 0.22));
    sky = Mix(sky, Colour{255, 222, 170}, glow);
    // The disc's rim covers part of a pixel: blend by that part.
    double cover = Clamp01((layout.sun_radius - distance) / layout.pixel + 0.5);
    return Mix(sky, Colour{255, 248, 226}, cover);
}

double FarHillTop(const Layout& layout, double x)
{
    return layout.horizon - 0.050 - 0.032 * std::sin(5.3 * x + 0.7) - 0.016 * std::sin(13.1 * x + 2.1) -
           0.006 * std::sin(31.0 * x + 0.4);
}

// Sky, sun and the far hills: what stands above the horizon, and what the
// lake mirrors.
Colour Distance(const Layout& layout, double x, double y)
{
    Colour sky = Sky(layout, x, y);
    double top = FarHillTop(layout, x);
    double cover = Clamp01((y - top) / layout.pixel + 0.5);
    if (cover <= 0) return sky;
    // Hazier towards the horizon and on the side of the sun.
    double depth = Clamp01((y - top) / (layout.horizon - top + 1e-9));
    Colour hill = Mix(Colour{92, 118, 138}, Colour{128, 138, 142}, depth);
    double haze = 0.25 * std::exp(-std::fabs(x - layout.sun_x) * 2.5);
    hill = Mix(hill, Colour{238, 190, 160}, haze);
    return Mix(sky, hill, cover);
}

// The shore in the lower left: its top edge at x, below the horizon.
double ShoreTop(const Layout& layout, double x)
{
    double rise = std::exp(-((x - 0.05) / 0.55) * ((x - 0.05) / 0.55));
    return layout.horizon + 0.46 - 0.36 * rise + 0.012 * std::sin(17.0 * x);
}

Colour Shore(const Layout& layout, double x, double y)
{
    double depth = Clamp01((y - ShoreTop(layout, x)) / 0.25);
    Colour grass = Mix(Colour{92, 138, 58}, Colour{30, 66, 28}, SmoothStep(0, 1, depth));
    // The slope facing the sun catches warm light near its top.
    double light = 0.35 * Clamp01(1 - depth * 3) * Clamp01(x / (0.5 * layout.aspect));
    return Mix(grass, Colour{206, 176, 92}, light);
}

Colour Lake(const Layout& layout, double x, double y)
{
    double below = y - layout.horizon;
    double reach = 1 - layout.horizon;
    // Gentle waves shift the mirrored picture sideways, more so nearer by.
    double wave = 0.004 * (0.3 + below / reach) * std::sin(90.0 * below / (0.15 + below) + 3 * x);
    Colour mirrored = Distance(layout, x + wave, layout.horizon - below * 0.9);
    Colour water = Mix(mirrored, Colour{24, 52, 84}, 0.18 + 0.45 * (below / reach));

    // The sun's glitter path, narrow at the horizon, widening towards the viewer.
    double width = 0.02 + 0.12 * below / reach;
    double across = (x - layout.sun_x) / width;
    double glitter = std::exp(-across * across) * (0.55 + 0.45 * std::sin(140.0 * below + 9 * x));
    return Mix(water, Colour{255, 226, 170}, 0.6 * glitter * Clamp01(1 - below / reach * 0.6));
}

Colour SceneAt(const Layout& layout, double x, double y)
{
    if (y < layout.horizon - layout.pixel) return Distance(layout, x, y);
    Colour view = y < layout.horizon ? Distance(layout, x, y) : Lake(layout, x, y);
    double cover = Clamp01((y - ShoreTop(layout, x)) / layout.pixel + 0.5);
    return cover > 0 ? Mix(view, Shore(layout, x, y), cover) : view;
}

uint8_t ToByte(double value)
{
    long rounded = std::lround(value);
    return static_cast<uint8_t>(rounded < 0 ? 0 : rounded > 255 ? 255 : rounded);
}

}  // namespace

void DrawSampleScene(int32_t width, int32_t height, RgbImage* image)
{
    image->width = width > 0 && height > 0 ? width : 0;
    image->height = width > 0 && height > 0 ? height : 0;
    image->rgb.assign(3 * static_cast<size_t>(image->width) * image->height, 0);
    if (image->width == 0) return;

    Layout layout = MakeLayout(width, height);
    uint8_t* out = image->rgb.data();
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column) {
            Colour colour = SceneAt(layout, (column + 0.5) / height, (row + 0.5) / height);
            *out++ = ToByte(colour.r);
            *out++ = ToByte(colour.g);
            *out++ = ToByte(colour.b);
        }
}

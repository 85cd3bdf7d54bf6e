/*
 * Converts resolutions both ways through the metres in an inch, so 300 dpi becomes 11811 pixels
 * per metre.
 */
#include "imageio/resolution.h"

constexpr double kMetresPerInch = 0.0254;

double DpiOfPixelsPerMetre(int32_t pixels_per_metre)
{
    return pixels_per_metre > 0 ? pixels_per_metre * kMetresPerInch : 0.0;
}

int32_t PixelsPerMetreOfDpi(double dpi)
{
    if (!(dpi > 0.0)) return 0;  // NaN fails the comparison too
    double rounded = dpi / kMetresPerInch + 0.5;
    // A cast beyond int32_t's range would be undefined.
    if (rounded >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(rounded);
}

#include "colorsel/hsv.h"

PickerColor picker_color = {};

static int32_t Max3(int32_t a, int32_t b, int32_t c)
{
    int32_t m = a > b ? a : b;
    return m > c ? m : c;
}

static int32_t Min3(int32_t a, int32_t b, int32_t c)
{
    int32_t m = a < b ? a : b;
    return m < c ? m : c;
}

void RgbToHsv(int32_t r, int32_t g, int32_t b, int32_t* h, int32_t* s, int32_t* v)
{
    int32_t mx = Max3(r, g, b);
    int32_t mn = Min3(r, g, b);
    *v = mx;
    *s = mx == 0 ? 0 : ((mx - mn) * 255) / mx;  // 0..65025 before the division
    if (*s == 0) {
        *h = 0;
        return;
    }
    // Distance of each component from the largest, 0..255 of the spread.
    int32_t d = mx - mn;
    int32_t rc = ((mx - r) * 255) / d;
    int32_t gc = ((mx - g) * 255) / d;
    int32_t bc = ((mx - b) * 255) / d;
    // x runs over six sextants of 255 each; blue wins a tie over green, green over red.
    int32_t x;
    if (b == mx)
        x = gc - rc + 1020;
    else if (g == mx)
        x = rc - bc + 510;
    else
        x = bc - gc;
    // -255..1275 times 60; a small negative x truncates to 0, not to 359.
    *h = (x * 60) / 255;
    if (*h < 0) *h += 360;
}

void HsvToRgb(int32_t h, int32_t s, int32_t v, int32_t* r, int32_t* g, int32_t* b)
{
    if (h > 359) h -= 360;
    if (s == 0) {
        *r = *g = *b = v;
        return;
    }
    int32_t sector = h / 60;
    int32_t f = (h * 255) / 60 - sector * 255;  // position in the sector, 0..254
    int32_t p = ((255 - s) * v) / 255;
    int32_t q = ((255 - (s * f) / 255) * v) / 255;
    int32_t t = ((255 - (s * (255 - f)) / 255) * v) / 255;
    switch (sector) {
    case 0: *r = v; *g = t; *b = p; break;
    case 1: *r = q; *g = v; *b = p; break;
    case 2: *r = p; *g = v; *b = t; break;
    case 3: *r = p; *g = q; *b = v; break;
    case 4: *r = t; *g = p; *b = v; break;
    default: *r = v; *g = p; *b = q; break;
    }
}

void SyncColor(int32_t direction)
{
    PickerColor& c = picker_color;
    if (direction == kSyncFromRgb)
        RgbToHsv(c.r, c.g, c.b, &c.h, &c.s, &c.v);
    else
        HsvToRgb(c.h, c.s, c.v, &c.r, &c.g, &c.b);
}

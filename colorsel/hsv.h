// The picker's working colour, held as red/green/blue and hue/saturation/value
// at once, and the integer conversions between the two halves.
#pragma once

#include <cstdint>

// r, g, b, s, v: 0..255; h: degrees 0..359, 360 after a drag on the disc
// (taken as 0 by HsvToRgb).
struct PickerColor {
    int32_t r;
    int32_t g;
    int32_t b;
    int32_t h;
    int32_t s;
    int32_t v;
};

extern PickerColor picker_color;

// Integer arithmetic whose truncations show in the picker's fields: every
// product is formed before its division, every quotient truncates toward zero.
void RgbToHsv(int32_t r, int32_t g, int32_t b, int32_t* h, int32_t* s, int32_t* v);
void HsvToRgb(int32_t h, int32_t s, int32_t v, int32_t* r, int32_t* g, int32_t* b);

constexpr int32_t kSyncFromRgb = 0;
constexpr int32_t kSyncFromHsv = 1;

// Recomputes the half of picker_color that was not changed: direction 0 sets
// h, s, v from r, g, b; any other direction sets r, g, b from h, s, v.
void SyncColor(int32_t direction);

// Where the picker's pictures put each colour and where the pointer picks it:
// the hue/saturation disc, the value bar and the three channel bars. Pure
// arithmetic on client coordinates of the control (0, 0 at its top left).
//
// The disc's centre is (R, R) with R = height / 2, whatever the width. Hue
// runs around it with y growing downwards: 0/360 to the left, 90 above, 180 to
// the right, 270 below; saturation grows from 0 at the centre to 255 at the rim.
#pragma once

#include <cstdint>

// The grey of the disc control outside the disc.
constexpr int32_t kDiscOutsideGrey = 180;

// Painting. Each row builder writes `width` pixels of 3 bytes, blue first.
// 1 with the pixel's hue 0..360 and saturation 0..254 when (x, y) lies inside
// the disc of the given radius, 0 when outside.
int DiscPixelHueSat(int32_t x, int32_t y, int32_t radius, int32_t* hue, int32_t* sat);
void BuildDiscRow(int32_t y, int32_t width, int32_t height, uint8_t* row);
// Grey 255 on the top row down to 0 on the bottom row.
int32_t ValueBarGrey(int32_t y, int32_t height);
void BuildValueBarRow(int32_t y, int32_t width, int32_t height, uint8_t* row);
// Level 0 in the first column up to 255 in the last.
int32_t ChannelBarLevel(int32_t x, int32_t width);
// channel 0 red, 1 green, 2 blue; the other two channels are 0.
void BuildChannelBarRow(int32_t channel, int32_t width, uint8_t* row);

// Markers: the centre of the disc's cross, the row of the value line (height
// itself, just below the bar, for small values) and the column of a channel line.
void DiscMarkerPosition(int32_t h, int32_t s, int32_t radius, int32_t* x, int32_t* y);
int32_t ValueMarkerRow(int32_t v, int32_t height);
int32_t ChannelMarkerColumn(int32_t value, int32_t width);

// Dragging: the pointer's client position gives the new values, clamped to
// 0..255. On the disc h comes out 1..360, 360 only on the centre row left of
// the centre, and every point on or beyond the rim gives s 255.
void DiscDragHueSat(int32_t x, int32_t y, int32_t radius, int32_t* h, int32_t* s);
int32_t ValueBarDragValue(int32_t y, int32_t height);
int32_t ChannelBarDragValue(int32_t x, int32_t width);

// The picker's six numeric fields: which component each shows, the numbers
// they show and accept, and their text. Hue shows in degrees, the other five
// as percentages of 255.
#pragma once

#include <cstddef>
#include <cstdint>

// The percentage a component 0..255 shows, and the component a percentage
// gives. Both truncate, so the way there and back may lose: 200 -> 78 -> 198.
int32_t PercentOfComponent(int32_t component);
int32_t ComponentOfPercent(int32_t percent);

// Field ids (IDC_PICKER_*_FIELD) and their spin arrows.
int IsPickerField(int32_t field_id);
// 1 for the hue, saturation and value fields, 0 for red, green and blue.
int IsHsvField(int32_t field_id);
// Largest number the field takes: 359 for the hue, 100 for the others.
int32_t FieldMaximum(int32_t field_id);
// The field a spin arrow steps, or 0 for an id that is no spin arrow.
int32_t FieldOfSpin(int32_t spin_id);

// The number the field shows for picker_color, and picker_color's component
// set from a number the field holds.
int32_t FieldNumber(int32_t field_id);
void SetComponentFromField(int32_t field_id, int32_t number);

// Decimal text of a number, right-aligned with leading blanks in at least
// min_width characters ("%3d" is min_width 3, "%d" is 0).
constexpr size_t kFieldTextSize = 16;
void FormatFieldNumber(int32_t number, int32_t min_width, char (&text)[kFieldTextSize]);

// Reads a number as "%d" does: leading white space, an optional sign, then
// digits up to the first other character. At most `length` characters are
// looked at. A number beyond 32 bits gives the nearest 32-bit value; no digits
// at all gives 0 and the result 0, a number the result 1.
int ParseFieldNumber(const char* text, size_t length, int32_t* number);

// What a field's text gives on reading: an empty text gives the minimum;
// otherwise the number, raised to the minimum, then cut to the maximum.
int32_t ReadFieldNumber(const char* text, size_t length, int32_t maximum, int32_t minimum);

// Scroll codes of a spin arrow that change the number.
constexpr int32_t kSpinLineUp = 0;
constexpr int32_t kSpinLineDown = 1;

// A spin step on a field's text: the number one up (kSpinLineUp), one down
// (kSpinLineDown) or unchanged (any other code), cut to the maximum, then
// raised to the minimum. The range stops the step; nothing wraps.
int32_t StepFieldNumber(const char* text, size_t length, int32_t maximum, int32_t minimum,
                        int32_t code);

// Colours as the command line takes them: "R,G,B" (each 0 … 255), "#RRGGBB",
// "#RGB" (each digit doubled, as CSS has it) or a CSS colour name, letter
// case not counting in the hexadecimal digits and the names.
#pragma once

#include <cstdint>

// The forms, for messages: what follows "--color wants ".
constexpr char kColorForms[] = "R,G,B (each 0 to 255), #RRGGBB, #RGB or a CSS colour name such as red or darkorange";

// 0 when the text is none of the forms.
int ParseColor(const char* text, int32_t* red, int32_t* green, int32_t* blue);

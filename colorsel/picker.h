// The colour picker dialog "colorseldlg", captioned "Farbauswahl".
#pragma once

#include <windows.h>

#include <cstdint>

// Runs the picker, owned by `owner`, on the colour in the three integers
// (0..255 each). They are written only when the user confirms with "OK", and
// then the custom colours are saved too. Always 1.
int PickColor(HWND owner, int32_t* red, int32_t* green, int32_t* blue);

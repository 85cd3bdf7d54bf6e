// The colour picker dialog "colorseldlg", captioned "Farbauswahl".
#pragma once

#include <windows.h>

#include <cstdint>

// Runs the picker from the dialog template in module `templates`, owned by
// `owner`, on the colour in the three integers (0..255 each), with the custom
// colours of the file in colors_folder. The integers are written only when the
// user confirms with "OK", and then the custom colours are saved too. Always 1.
int PickColor(HWND owner, HINSTANCE templates, const char* colors_folder, int32_t* red, int32_t* green,
              int32_t* blue);

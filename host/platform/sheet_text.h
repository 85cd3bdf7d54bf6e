// The sheet with its names: the names are drawn by the platform (GDI on
// Windows, FreeType natively) over the platform-free painting of
// host/patterns/pattern_sheet.h.
#pragma once

#include "host/patterns/pattern_sheet.h"

// The whole sheet, names included, written to path as PNG; 0 with a message
// when it cannot be.
int WritePatternSheet(const char* path, SheetTile* tiles, int32_t count, int32_t red, int32_t green,
                      int32_t blue);

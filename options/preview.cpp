#include "options/preview.h"

#include "options/preview_row.h"
#include "platform/platform.h"
#include "plugin/pattern_folder.h"
#include "plugin/settings.h"
#include "screen/presenter.h"

#include <cstdint>

static_assert(kPreviewMaxColumns == kPresenterRowWidth, "a preview row is one presenter row");

// Module-wide so that no paint allocates per row.
static uint8_t preview_pattern_row[kPreviewRowBufferSize];
static uint8_t preview_row[kPreviewRowBufferSize];

void DrawPatternPreview(HDC dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const int32_t columns = PreviewColumns(x0, x1);
    int64_t rows = static_cast<int64_t>(y1) - y0 + 1;
    if (columns < 1 || rows < 1) return;
    if (rows > INT32_MAX) rows = INT32_MAX;  // target lines stay 32-bit

    int32_t width = 0;
    int32_t height = 0;
    PackedDib* pattern = LoadSelectedPattern(&width, &height);
    if (!pattern) return;

    // Only the part of a pattern row that the preview shows is read, so a
    // pattern of any width fits the row buffer.
    const int32_t span = PreviewPatternSpan(width, columns);
    for (int64_t i = 0; i < rows; ++i) {
        ReadBgrRow(pattern, static_cast<int32_t>(i % height), 0, span - 1, preview_pattern_row);
        FillPreviewRow(preview_pattern_row, span, columns, mesh_settings, preview_row);
        PresentRow(options_presenter, dc, static_cast<int32_t>(i), 0, columns - 1, preview_row);
    }
    FreeBlock(pattern);
}

/*
 * Copies pixel spans between one bound image and the plug-in's row buffer. BindRowImage sets the
 * file-wide pointer that both callbacks work on; while it is null they copy nothing and return 0.
 * SpanOf clips each request to the image, and the callbacks then do the same memcpy in opposite
 * directions.
 */
#include "host/row_callbacks.h"

#include <cstring>

static HostImage* row_image = nullptr;

void BindRowImage(HostImage* image) { row_image = image; }

struct RowSpan {
    uint8_t* image_pixels;  // first pixel of the span in the image
    size_t buffer_offset;   // where that pixel lies in the plug-in's buffer
    size_t bytes;
};

static int SpanOf(int32_t row, int32_t x_first, int32_t x_last, RowSpan* span)
{
    if (!row_image || row < 0 || row >= row_image->height) return 0;
    // For a width of 100, columns -2 to 4 become 0 to 4: the buffer offset is 6 bytes, past the
    // two missing pixels, and 15 bytes are copied.
    int32_t first = x_first < 0 ? 0 : x_first;
    int32_t last = x_last >= row_image->width ? row_image->width - 1 : x_last;
    if (first > last) return 0;
    span->image_pixels = row_image->pixels + row_image->stride * static_cast<size_t>(row) +
                         3 * static_cast<size_t>(first);
    // first >= x_first, so the offset is never negative.
    span->buffer_offset = 3 * static_cast<size_t>(static_cast<int64_t>(first) - x_first);
    span->bytes = 3 * static_cast<size_t>(last - first + 1);
    return 1;
}

int __cdecl ReadImageRow(int32_t row, int32_t x_first, int32_t x_last, uint8_t* pixels, int32_t)
{
    RowSpan span;
    if (!pixels || !SpanOf(row, x_first, x_last, &span)) return 0;
    memcpy(pixels + span.buffer_offset, span.image_pixels, span.bytes);
    return 1;
}

int __cdecl WriteImageRow(int32_t row, int32_t x_first, int32_t x_last, uint8_t* pixels, int32_t)
{
    RowSpan span;
    if (!pixels || !SpanOf(row, x_first, x_last, &span)) return 0;
    memcpy(span.image_pixels, pixels + span.buffer_offset, span.bytes);
    return 1;
}

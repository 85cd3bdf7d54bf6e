#include "host/rows/row_callbacks.h"

#include <cstdlib>
#include <cstring>

static RowFlow* row_flow = nullptr;

int BeginRowFlow(InputImage* source, RowSink* sink, RowFlow* flow)
{
    memset(flow, 0, sizeof *flow);
    flow->source = source;
    flow->sink = sink;
    flow->scratch = static_cast<uint8_t*>(malloc(3 * static_cast<size_t>(source->header.width)));
    return flow->scratch != nullptr;
}

void EndRowFlow(RowFlow* flow)
{
    free(flow->scratch);
    flow->scratch = nullptr;
}

void BindRowFlow(RowFlow* flow) { row_flow = flow; }

// Columns first … last of the row that the span x_first … x_last covers;
// 0 when it covers none.
static int ClipSpan(int32_t width, int32_t x_first, int32_t x_last, int32_t* first, int32_t* last)
{
    *first = x_first < 0 ? 0 : x_first;
    *last = x_last >= width ? width - 1 : x_last;
    return *first <= *last;
}

int ZQ_MESH_CDECL ReadImageRow(int32_t row, int32_t x_first, int32_t x_last, uint8_t* pixels, int32_t)
{
    RowFlow* flow = row_flow;
    if (!flow || flow->failure != kFlowOk || !pixels) return 0;
    InputImage* source = flow->source;
    const ImageHeader& header = source->header;
    int32_t first = 0;
    int32_t last = 0;
    if (row < 0 || row >= header.height || !ClipSpan(header.width, x_first, x_last, &first, &last))
        return 0;
    // first >= x_first, so the offset is never negative.
    uint8_t* destination = pixels + 3 * static_cast<size_t>(static_cast<int64_t>(first) - x_first);
    int whole_row = first == 0 && last == header.width - 1;
    if (!ReadInputImageRow(source, row, whole_row ? destination : flow->scratch, flow->why)) {
        flow->failure = kFlowInput;
        return 0;
    }
    if (!whole_row)
        memcpy(destination, flow->scratch + 3 * static_cast<size_t>(first),
               3 * static_cast<size_t>(last - first + 1));
    return 1;
}

int ZQ_MESH_CDECL WriteImageRow(int32_t row, int32_t x_first, int32_t x_last, uint8_t* pixels, int32_t)
{
    RowFlow* flow = row_flow;
    if (!flow || flow->failure != kFlowOk || !pixels) return 0;
    int32_t width = flow->source->header.width;
    if (row != flow->rows_written || row >= flow->source->header.height || x_first > 0 || x_last < width - 1) {
        SetReason(flow->why, "the filter handed back row %d, columns %d to %d, when all of row %d was due",
                  row, x_first, x_last, flow->rows_written);
        flow->failure = kFlowFilter;
        return 0;
    }
    // Element 0 is column x_first, and x_first <= 0.
    const uint8_t* row_pixels = pixels + 3 * static_cast<size_t>(-static_cast<int64_t>(x_first));
    if (!WriteSinkRow(flow->sink, row_pixels, flow->why)) {
        flow->failure = kFlowOutput;
        return 0;
    }
    flow->rows_written += 1;
    return 1;
}

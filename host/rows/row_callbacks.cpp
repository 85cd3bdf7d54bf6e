#include "host/rows/row_callbacks.h"

#include <cstdlib>
#include <cstring>

// The plug-in's callbacks carry no context: the flow is the calling thread's,
// so that files filtered on several threads at once each see their own.
static thread_local RowFlow* row_flow = nullptr;

int BeginRowFlow(InputImage* source, RowSink* sink, FillColour fill, PixelFormat output, RowFlow* flow)
{
    memset(flow, 0, sizeof *flow);
    flow->source = source;
    flow->sink = sink;
    flow->fill = fill;
    flow->output = output;
    flow->kept_row = -1;
    flow->source_row = static_cast<uint8_t*>(malloc(RowBytes(source->header.pixels, source->header.width)));
    flow->output_row = static_cast<uint8_t*>(malloc(RowBytes(output, source->header.width)));
    return flow->source_row && flow->output_row;
}

void EndRowFlow(RowFlow* flow)
{
    free(flow->source_row);
    free(flow->output_row);
    flow->source_row = nullptr;
    flow->output_row = nullptr;
}

// The input's row `row` in source_row. A row read again for its writing may
// have had pixels changed for the filter: it is taken as if it had.
static int KeepSourceRow(RowFlow* flow, int32_t row, int for_writing)
{
    if (flow->kept_row == row) return 1;
    flow->kept_row = -1;
    if (!ReadInputImageRow(flow->source, row, flow->source_row, flow->why)) {
        flow->failure = kFlowInput;
        return 0;
    }
    flow->kept_row = row;
    flow->kept_changed = for_writing;
    return 1;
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

int ReadFlowRow(RowFlow* flow, int32_t row, int32_t x_first, int32_t x_last, uint8_t* pixels)
{
    if (!flow || flow->failure != kFlowOk || !pixels) return 0;
    InputImage* source = flow->source;
    const ImageHeader& header = source->header;
    int32_t first = 0;
    int32_t last = 0;
    if (row < 0 || row >= header.height || !ClipSpan(header.width, x_first, x_last, &first, &last))
        return 0;
    // first >= x_first, so the offset is never negative.
    uint8_t* destination = pixels + 3 * static_cast<size_t>(static_cast<int64_t>(first) - x_first);
    int read_before = flow->kept_row == row;
    if (!KeepSourceRow(flow, row, 0)) return 0;
    int changed = FilterRowOf(flow->source_row, header.pixels, first, last - first + 1, flow->fill, destination);
    flow->kept_changed = (read_before && flow->kept_changed) || changed;
    return 1;
}

int WriteFlowRow(RowFlow* flow, int32_t row, int32_t x_first, int32_t x_last, const uint8_t* pixels)
{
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
    // A row written without being read comes from the input as it stands.
    if (!KeepSourceRow(flow, row, 1)) return 0;
    const PixelFormat source = flow->source->header.pixels;
    if (!FilterRowIsOutput(source, flow->output, flow->kept_changed)) {
        OutputRowOf(flow->source_row, source, row_pixels, flow->fill, flow->output, width, flow->output_row);
        row_pixels = flow->output_row;
    }
    if (!WriteSinkRow(flow->sink, row_pixels, flow->why)) {
        flow->failure = kFlowOutput;
        return 0;
    }
    flow->rows_written += 1;
    return 1;
}

int ZQ_MESH_CDECL ReadImageRow(int32_t row, int32_t x_first, int32_t x_last, uint8_t* pixels, int32_t)
{
    return ReadFlowRow(row_flow, row, x_first, x_last, pixels);
}

int ZQ_MESH_CDECL WriteImageRow(int32_t row, int32_t x_first, int32_t x_last, uint8_t* pixels, int32_t)
{
    return WriteFlowRow(row_flow, row, x_first, x_last, pixels);
}

// The row callbacks the host gives the plug-in. Each row the plug-in reads
// is taken from the input as it is asked for and handed over as the filter's
// 8-bit colour (host/rows/painted_rows.h); each row it hands back is made
// into the output's row from the input's own samples and goes straight on to
// the output's writer. So only a window of rows is held (the input's mapped
// view or decoded block, the writer's bands), whatever the height of the
// image.
#pragma once

#include "host/base/reason.h"
#include "host/codecs/image_reader.h"
#include "host/platform/plugin_loader.h"
#include "host/rows/painted_rows.h"
#include "host/rows/row_sink.h"

#include <cstdint>

enum RowFlowFailure {
    kFlowOk,
    kFlowInput,   // a row could not be read (a file cut short, for one)
    kFlowOutput,  // a row could not be written (disk full, for one)
    kFlowFilter,  // the plug-in handed back rows out of order or in part
};

// One filter run's rows. After the first failure every callback gives 0 at
// once and does nothing more: a caller that heeds it (the native interface,
// the host between bands of rows) stops the run there, and it is reported as
// failed.
struct RowFlow {
    InputImage* source;
    RowSink* sink;
    FillColour fill;
    PixelFormat output;    // the sink's pixels
    int32_t rows_written;  // rows handed to the writer, top to bottom
    uint8_t* source_row;   // the input's row kept_row, in its own pixels
    int32_t kept_row;      // -1 before the first
    int kept_changed;      // a pixel of it was changed for the filter (or it may have been)
    uint8_t* output_row;   // the output's row
    RowFlowFailure failure;
    char why[kReasonSize];
};

// Starts the rows of one run between source and sink, whose pixels are
// output, for the filter's fill colour. 0 when there is no memory for the
// rows.
int BeginRowFlow(InputImage* source, RowSink* sink, FillColour fill, PixelFormat output, RowFlow* flow);
void EndRowFlow(RowFlow* flow);

// The flow the callbacks work on on this thread, for the length of one
// filter run.
void BindRowFlow(RowFlow* flow);

// Row `row` (0 the top), columns x_first … x_last, to or from `pixels`, whose
// element 0 is column x_first. Reading: rows in any order, columns outside
// the image left out; 1 when anything was copied. Writing: each row once,
// top to bottom, and whole (columns outside the image are left out); any
// other row fails the run. 0 once the run has failed.
int ReadFlowRow(RowFlow* flow, int32_t row, int32_t x_first, int32_t x_last, uint8_t* pixels);
int WriteFlowRow(RowFlow* flow, int32_t row, int32_t x_first, int32_t x_last, const uint8_t* pixels);
// The same as the plug-in's row callbacks, on the flow bound by BindRowFlow.
int ZQ_MESH_CDECL ReadImageRow(int32_t row, int32_t x_first, int32_t x_last, uint8_t* pixels,
                          int32_t extra);
int ZQ_MESH_CDECL WriteImageRow(int32_t row, int32_t x_first, int32_t x_last, uint8_t* pixels,
                           int32_t extra);

// The plug-in's native interface for hosts (zq_mesh_run of
// include/zq_mesh.h): the pattern and colour given to the call, row callbacks
// that carry the run's rows, and a run that ends as soon as a callback gives
// 0. libzq_mesh.so has it; ZQ_MESH.dll, whose interface is FilterProc alone,
// has not.
#pragma once

#include "host/platform/plugin_loader.h"

#include <cstdint>

struct RowFlow;

// The platform's plug-in has a native interface at all: then zqhost hands
// the pattern and the colour to the run, and makes no settings folder of
// the run's own for them.
int HostHasNativeFilter();

// The plug-in's native run; null when it has none (always on Windows).
// Nothing is reported.
void* FindNativeFilter(const HostPlugin& plugin);

struct NativeFilterJob {
    int32_t width;
    int32_t height;
    const char* pattern;  // a name in the plug-in's pattern folder, or a path (with a separator)
    uint8_t red, green, blue;
};

enum NativeFilterResult {
    kNativeFilterDone,      // every row went through
    kNativeFilterStopped,   // a row callback gave 0: the flow says why
    kNativeFilterNoPattern, // the pattern is missing or cannot be read: reason says why
    kNativeFilterRefused,   // the run could not start otherwise (an image too large, no memory): reason says why
};

// Runs the filter over the flow's rows (host/rows/row_callbacks.h), its
// progress shown on the progress bar.
NativeFilterResult RunNativeFilter(void* native_filter, const NativeFilterJob& job, RowFlow* flow,
                                   const char** reason);

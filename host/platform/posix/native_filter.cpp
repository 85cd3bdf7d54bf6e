// The native run through libzq_mesh.so's zq_mesh_run, looked up by name.
#include "host/platform/native_filter.h"

#include "host/rows/progress_bar.h"
#include "host/rows/row_callbacks.h"

#include <dlfcn.h>

int HostHasNativeFilter() { return 1; }

void* FindNativeFilter(const HostPlugin& plugin)
{
    // dlsym gives null for a name the library does not export, so a plug-in without the native run
    // ends like one not loaded.
    return plugin.module ? dlsym(plugin.module, "zq_mesh_run") : nullptr;
}

static int ReadNativeRow(void* context, int32_t row, uint8_t* pixels, int32_t width)
{
    // The flow is given the first and last column, both included: a width of 640 asks for columns
    // 0 to 639.
    return ReadFlowRow(static_cast<RowFlow*>(context), row, 0, width - 1, pixels);
}

static int WriteNativeRow(void* context, int32_t row, const uint8_t* pixels, int32_t width)
{
    return WriteFlowRow(static_cast<RowFlow*>(context), row, 0, width - 1, pixels);
}

// As FilterProc's messages would show it: the share before every fifth row,
// then the end.
static void ShowNativeProgress(void*, int32_t percent)
{
    // The end is a state of its own to the bar, so 100 goes out as kProgressDone with no share.
    if (percent >= 100) ShowProgress(kProgressDone, 0);
    else ShowProgress(kProgressRunning, percent);
}

NativeFilterResult RunNativeFilter(void* native_filter, const NativeFilterJob& job, RowFlow* flow,
                                   const char** reason)
{
    ZqMeshJob mesh = {};
    mesh.width = job.width;
    mesh.height = job.height;
    mesh.pattern = job.pattern;
    mesh.red = job.red;
    mesh.green = job.green;
    mesh.blue = job.blue;
    mesh.read_row = ReadNativeRow;
    mesh.write_row = WriteNativeRow;
    mesh.progress = ShowNativeProgress;
    // Comes back as the context of both row callbacks, which cast it to RowFlow, so it must stay a
    // RowFlow that lives until the run returns.
    mesh.context = flow;
    *reason = nullptr;
    switch (reinterpret_cast<ZqMeshRunProc>(native_filter)(&mesh, reason)) {
    case ZQ_MESH_DONE: return kNativeFilterDone;
    case ZQ_MESH_CANCELLED: return kNativeFilterStopped;
    case ZQ_MESH_NO_PATTERN:
    case ZQ_MESH_UNREADABLE_PATTERN: return kNativeFilterNoPattern;
    case ZQ_MESH_IMAGE_TOO_LARGE:
    case ZQ_MESH_NO_MEMORY:
    case ZQ_MESH_INVALID_ARGUMENT: break;
    }
    // Reached by the three results that break above, and by a value the switch does not list.
    return kNativeFilterRefused;
}

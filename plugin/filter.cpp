#include "plugin/filter.h"

#include "platform/platform.h"
#include "plugin/mesh_run.h"
#include "plugin/pattern_folder.h"
#include "plugin/settings.h"

// What the host handed FilterProc, as the run's callbacks see it.
struct HostRows {
    void* window;
    RowProc* write_row_cell;
    RowProc* read_row_cell;
};

// Through the cells at every call: a host may change what they hold. The
// host's results are ignored: a FilterProc run always goes to the last row.
static int ReadHostRow(void* context, int32_t row, uint8_t* pixels, int32_t width)
{
    auto* host = static_cast<HostRows*>(context);
    (*host->read_row_cell)(row, 0, width - 1, pixels, -1);
    return 1;
}

static int WriteHostRow(void* context, int32_t row, uint8_t* pixels, int32_t width)
{
    auto* host = static_cast<HostRows*>(context);
    (*host->write_row_cell)(row, 0, width - 1, pixels, -1);
    return 1;
}

// The percentage of rows done before a row, the end message after the last.
static void SendHostProgress(void* context, int32_t rows_done, int32_t height)
{
    auto* host = static_cast<HostRows*>(context);
    if (rows_done >= height)
        SendHostMessage(host->window, kProgressMessage, kProgressDone, 0);
    else
        SendHostMessage(host->window, kProgressMessage, kProgressRunning,
                        static_cast<intptr_t>(static_cast<int64_t>(rows_done) * 100 / height));
}

extern "C" int ZQ_MESH_CDECL FilterProc(void* window, const FilterImageInfo* image, RowProc* write_row_cell,
                                        RowProc* read_row_cell, const char* settings_dir)
{
    // The settings as last saved, the pattern they select and the fill
    // colour's low bytes (blue first), taken together under the lock, so that
    // runs on other threads of the host cannot change them halfway; the run
    // then works on its own copies.
    LockModuleRecords();
    LoadSettings(settings_dir);
    MeshPattern pattern = {};
    PackedDib* dib = LoadSelectedPattern(&pattern.width, &pattern.height);
    const uint8_t fill[3] = {static_cast<uint8_t>(mesh_settings.blue), static_cast<uint8_t>(mesh_settings.green),
                             static_cast<uint8_t>(mesh_settings.red)};
    UnlockModuleRecords();
    if (!dib) return 0;
    pattern.dib = dib;
    HostRows host = {window, write_row_cell, read_row_cell};
    MeshRows rows = {image->width, image->height, ReadHostRow, WriteHostRow, SendHostProgress, &host};
    // Every way out with 0 comes before the first message and callback.
    int started = RunMesh(pattern, fill, rows) == kMeshRunDone;
    FreeBlock(dib);
    return started;
}

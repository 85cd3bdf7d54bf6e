#include "plugin/filter.h"

#include "pattern/dib.h"
#include "platform/platform.h"
#include "plugin/ink_rows.h"
#include "plugin/pattern_folder.h"
#include "plugin/settings.h"

// Everything one run holds, so that every way out releases it alike.
struct FilterRun {
    PackedDib* pattern;  // 24-bit
    int32_t pattern_width;
    int32_t pattern_height;
    int32_t width;
    int32_t height;
    uint8_t* block;        // the row buffer and the prepared ink
    uint8_t* row;          // the image row, placed in its page
    uint8_t* pattern_row;  // right after the image row
    InkRows ink;
};

// The settings as last saved, and the pattern they select.
static int LoadRunPattern(FilterRun& run, const char* settings_dir)
{
    LoadSettings(settings_dir);
    run.pattern = LoadSelectedPattern(&run.pattern_width, &run.pattern_height);
    return run.pattern != nullptr;
}

// One block: the image row and one pattern row, which the host sees, then the
// prepared ink, with a page to spare for placing the row.
static int ReserveRowBlock(FilterRun& run, const FilterImageInfo* image)
{
    run.width = image->width;
    run.height = image->height;
    // A negative width has no row to hold.
    if (run.width < 0) return 0;
    // A row of more than 2^31 - 1 bytes is more than the host's numbers describe.
    if (3 * static_cast<int64_t>(run.width) > INT32_MAX) return 0;
    uint64_t ink_bytes = 0;
    if (!InkRowsStorage(run.width, run.pattern_width, run.pattern_height, &ink_bytes)) return 0;
    // 3 bytes a pixel over the image and pattern rows, then the ink and the page.
    uint64_t block_bytes = 0;
    if (!RowsSizeFits(3, static_cast<int64_t>(run.width) + run.pattern_width, ink_bytes, &block_bytes) ||
        block_bytes > SIZE_MAX - kRowPage)
        return 0;
    run.block = static_cast<uint8_t*>(AllocBlock(static_cast<size_t>(block_bytes + kRowPage)));
    if (!run.block) return 0;
    run.row = PlaceRowInPage(run.block);
    run.pattern_row = run.row + 3 * static_cast<size_t>(run.width);
    return 1;
}

// The fill colour (low bytes only) and the masks of the pattern's rows.
static void PrepareRunInk(FilterRun& run)
{
    const uint8_t fill[3] = {static_cast<uint8_t>(mesh_settings.blue),
                             static_cast<uint8_t>(mesh_settings.green),
                             static_cast<uint8_t>(mesh_settings.red)};
    uint8_t* ink_storage = run.pattern_row + 3 * static_cast<size_t>(run.pattern_width);
    PrepareInkRows(run.ink, ink_storage, run.width, run.pattern, fill, run.pattern_row);
}

// Each image row, top to bottom: progress every fifth row, the pattern row,
// the host's row in, the ink laid on, the row back; then the end message.
static void RunRows(FilterRun& run, void* window, RowProc* write_row_cell, RowProc* read_row_cell)
{
    for (int32_t i = 0; i < run.height; ++i) {
        if (i % 5 == 0)
            SendHostMessage(window, kProgressMessage, kProgressRunning,
                            static_cast<intptr_t>(static_cast<int64_t>(i) * 100 / run.height));
        int32_t pattern_row_index = i % run.pattern_height;
        ReadBgrRow(run.pattern, pattern_row_index, 0, run.pattern_width - 1, run.pattern_row);
        FetchPatternRowAhead(run.ink, (pattern_row_index + 1) % run.pattern_height);
        // Through the cells at every call: a host may change what they hold.
        (*read_row_cell)(i, 0, run.width - 1, run.row, -1);
        ApplyInk(run.row, run.ink, pattern_row_index, run.pattern_row);
        (*write_row_cell)(i, 0, run.width - 1, run.row, -1);
    }
    SendHostMessage(window, kProgressMessage, kProgressDone, 0);
}

static void EndFilterRun(FilterRun& run)
{
    FreeBlock(run.block);
    FreeBlock(run.pattern);
}

extern "C" int ZQ_MESH_CDECL FilterProc(void* window, const FilterImageInfo* image, RowProc* write_row_cell,
                                        RowProc* read_row_cell, const char* settings_dir)
{
    FilterRun run = {};
    // Every way out with 0 comes before the first message and callback.
    int started = LoadRunPattern(run, settings_dir) && ReserveRowBlock(run, image);
    if (started) {
        PrepareRunInk(run);
        RunRows(run, window, write_row_cell, read_row_cell);
    }
    EndFilterRun(run);
    return started;
}

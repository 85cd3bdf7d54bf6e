#include "plugin/mesh_run.h"

#include "platform/platform.h"
#include "plugin/filter.h"
#include "plugin/ink_rows.h"

// Everything one run holds, released on every way out alike.
struct MeshRunBlock {
    uint8_t* block;        // the row buffer and the prepared ink
    uint8_t* row;          // the image row, placed in its page
    uint8_t* pattern_row;  // right after the image row
    InkRows ink;
};

// One block: the image row and one pattern row, then the prepared ink, with a
// page to spare for placing the row.
static MeshRunResult ReserveRowBlock(MeshRunBlock& run, const MeshPattern& pattern, int32_t width)
{
    // A negative width has no row to hold.
    if (width < 0) return kMeshRunTooLarge;
    // A row of more than 2^31 - 1 bytes is more than the callers' numbers describe.
    if (3 * static_cast<int64_t>(width) > INT32_MAX) return kMeshRunTooLarge;
    uint64_t ink_bytes = 0;
    if (!InkRowsStorage(width, pattern.width, pattern.height, &ink_bytes)) return kMeshRunTooLarge;
    // 3 bytes a pixel over the image and pattern rows, then the ink and the page.
    uint64_t block_bytes = 0;
    if (!RowsSizeFits(3, static_cast<int64_t>(width) + pattern.width, ink_bytes, &block_bytes) ||
        block_bytes > SIZE_MAX - kRowPage)
        return kMeshRunTooLarge;
    run.block = static_cast<uint8_t*>(AllocBlock(static_cast<size_t>(block_bytes + kRowPage)));
    if (!run.block) return kMeshRunNoMemory;
    run.row = PlaceRowInPage(run.block);
    run.pattern_row = run.row + 3 * static_cast<size_t>(width);
    return kMeshRunDone;
}

// Each image row, top to bottom: progress every fifth row, the pattern row,
// the caller's row in, the ink laid on, the row back; then the end call.
static MeshRunResult RunRows(MeshRunBlock& run, const MeshPattern& pattern, const MeshRows& rows)
{
    for (int32_t i = 0; i < rows.height; ++i) {
        if (i % 5 == 0 && rows.progress) rows.progress(rows.context, i, rows.height);
        int32_t pattern_row_index = i % pattern.height;
        ReadBgrRow(pattern.dib, pattern_row_index, 0, pattern.width - 1, run.pattern_row);
        FetchPatternRowAhead(run.ink, (pattern_row_index + 1) % pattern.height);
        if (!rows.read_row(rows.context, i, run.row, rows.width)) return kMeshRunStopped;
        ApplyInk(run.row, run.ink, pattern_row_index, run.pattern_row);
        if (!rows.write_row(rows.context, i, run.row, rows.width)) return kMeshRunStopped;
    }
    if (rows.progress) rows.progress(rows.context, rows.height, rows.height);
    return kMeshRunDone;
}

MeshRunResult RunMesh(const MeshPattern& pattern, const uint8_t fill_bgr[3], const MeshRows& rows)
{
    MeshRunBlock run = {};
    MeshRunResult result = ReserveRowBlock(run, pattern, rows.width);
    if (result == kMeshRunDone) {
        uint8_t* ink_storage = run.pattern_row + 3 * static_cast<size_t>(pattern.width);
        PrepareInkRows(run.ink, ink_storage, rows.width, pattern.dib, fill_bgr, run.pattern_row);
        result = RunRows(run, pattern, rows);
    }
    FreeBlock(run.block);
    return result;
}

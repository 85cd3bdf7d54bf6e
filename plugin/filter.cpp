#include "plugin/filter.h"

#include "pattern/convert.h"
#include "pattern/dib.h"
#include "platform/platform.h"
#include "plugin/ink_rows.h"
#include "plugin/module.h"
#include "plugin/settings.h"

#include <cstring>

constexpr uint64_t kRowPage = 4096;
constexpr uint64_t kRowPlaceInPage = 1024;

extern "C" int FilterProc(void* window, const FilterImageInfo* image, RowProc* write_row_cell,
                          RowProc* read_row_cell, const char* settings_dir)
{
    LoadSettings(settings_dir);

    char path[kPathSize];
    if (!BuildPath(path, module_dir, "zq_mesh\\", mesh_settings.pattern_name)) return 0;
    // Loaded and, when it is not 24-bit, converted; a pattern whose width or
    // height is below 1 cannot be tiled (the loader refuses those already).
    PackedDib* pattern = LoadPattern24(path);
    if (!pattern) return 0;
    int32_t pattern_width = 0;
    int32_t pattern_height = 0;
    uint32_t bits = 0;
    GetDibInfo(pattern, &pattern_width, &pattern_height, &bits);
    if (pattern_width < 1 || pattern_height < 1) {
        FreeBlock(pattern);
        return 0;
    }

    int32_t width = image->width;
    int32_t height = image->height;
    // One block: the image row (3 × width bytes) and one pattern row (3 ×
    // pattern width), which the host sees, then the prepared ink. A negative
    // width has no row to hold, and a row of more than 2^31 - 1 bytes is more
    // than the host's 32-bit numbers can describe. The row starts 1024 bytes
    // into a 4096-byte page: a host's rows usually start at or just after a
    // page boundary, and copies between addresses a little apart modulo 4096
    // run several times slower (the processor takes the loads for the stores'
    // addresses).
    uint64_t rows_size = 3 * (static_cast<uint64_t>(width < 0 ? 0 : width) +
                              static_cast<uint64_t>(pattern_width));
    uint64_t ink_size = 0;
    uint8_t* block = nullptr;
    if (width >= 0 && 3 * static_cast<int64_t>(width) <= INT32_MAX &&
        InkRowsStorage(width, pattern_width, pattern_height, &ink_size) &&
        rows_size <= SIZE_MAX - ink_size - kRowPage)
        block = static_cast<uint8_t*>(AllocBlock(static_cast<size_t>(rows_size + ink_size + kRowPage)));
    if (!block) {
        FreeBlock(pattern);
        return 0;
    }
    uint8_t* row = block + (kRowPage + kRowPlaceInPage - reinterpret_cast<uintptr_t>(block) % kRowPage) % kRowPage;
    uint8_t* pattern_row = row + 3 * static_cast<size_t>(width);

    const uint8_t fill[3] = {static_cast<uint8_t>(mesh_settings.blue),
                             static_cast<uint8_t>(mesh_settings.green),
                             static_cast<uint8_t>(mesh_settings.red)};
    InkRows ink;
    PrepareInkRows(ink, row + rows_size, width, pattern, fill, pattern_row);
    for (int32_t i = 0; i < height; ++i) {
        if (i % 5 == 0)
            SendHostMessage(window, kProgressMessage, kProgressRunning,
                            static_cast<intptr_t>(static_cast<int64_t>(i) * 100 / height));
        int32_t pattern_row_index = i % pattern_height;
        ReadBgrRow(pattern, pattern_row_index, 0, pattern_width - 1, pattern_row);
        FetchPatternRowAhead(ink, (pattern_row_index + 1) % pattern_height);
        (*read_row_cell)(i, 0, width - 1, row, -1);
        ApplyInk(row, ink, pattern_row_index, pattern_row);
        (*write_row_cell)(i, 0, width - 1, row, -1);
    }
    SendHostMessage(window, kProgressMessage, kProgressDone, 0);

    FreeBlock(block);
    FreeBlock(pattern);
    return 1;
}

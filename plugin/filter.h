// The filter run: the host's image, row by row, with the tiled pattern's ink
// pixels set to the fill colour.
#pragma once

#include <cstdint>

// The host's image record; only its first two fields are read.
struct FilterImageInfo {
    int32_t width;
    int32_t height;
};

// A host row callback (C calling convention): row, first column, last column,
// the row's pixels (3 bytes each, blue first), and -1. Its result is ignored.
using RowProc = int (*)(int32_t row, int32_t x_first, int32_t x_last, uint8_t* pixels, int32_t extra);

// Progress messages to the host window.
constexpr uint32_t kProgressMessage = 0x0400;  // WM_USER
constexpr uintptr_t kProgressRunning = 3;
constexpr uintptr_t kProgressDone = 0;

extern "C" {
// Runs the filter over the host's image with the settings last saved in
// settings_dir. The host passes the addresses of cells that hold its callbacks.
// 1 after all rows, 0 when the run cannot start (nothing sent, no callback).
int FilterProc(void* window, const FilterImageInfo* image, RowProc* write_row_cell,
               RowProc* read_row_cell, const char* settings_dir);
}

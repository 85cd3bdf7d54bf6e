// The plug-in's FilterProc run over an image in bands of rows, one call per
// band. FilterProc goes on to its last row whatever the row callbacks give,
// so a run whose input fails early would still be asked for every row the
// header claims; between bands the host can stop it. A band begins at a
// multiple of the pattern's height, and the pattern tiles from the top-left
// corner, so the rows come out as one call over the whole image makes them.
#pragma once

#include "include/zq_mesh.h"

#include <cstdint>

// The bytes of 24-bit pixels a band holds at most, and its rows at most:
// images up to that size are one call, as a plain host makes it, and after a
// failure a band's remaining rows (answered without work) cost little.
constexpr int64_t kBandPixelBytes = int64_t{256} << 20;
constexpr int32_t kBandRowsMost = 65536;

// The rows of a band for rows `width` pixels wide and a pattern
// pattern_height rows high: within both limits, a multiple of the pattern's
// height and at least one pattern height. 0 for an unknown height (0 or
// less): the whole image in one band.
int32_t BandRowsFor(int32_t width, int32_t pattern_height, int64_t pixel_bytes, int32_t rows_most);

struct FilterBands {
    FilterProcProc filter;
    void* window;              // FilterProc's progress window
    const char* settings_dir;  // FilterProc's settings folder
    int32_t width;
    int32_t height;
    int32_t band_rows;  // BandRowsFor; 0 (or at least height) for one call
    RowProc read_row;   // the host's callbacks, in the image's rows
    RowProc write_row;
    // Before each band, rows first_row … first_row + rows - 1: 1 to run it,
    // 0 to stop the run there (a row before it failed).
    int (*band_begins)(void* context, int32_t first_row, int32_t rows);
    void* context;
};

// FilterProc over each band in turn, its rows numbered from the band's first
// row and mapped to the image's for the host's callbacks. 1 when every band
// ran or band_begins stopped the run; 0 when a FilterProc call gave 0 (it
// could not start), no later band being run.
int RunFilterInBands(const FilterBands& bands);

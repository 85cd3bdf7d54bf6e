// The filter run without module-wide state: a 24-bit pattern, the fill colour
// and row callbacks that carry the caller's context. FilterProc and the native
// host interface both run through it, so that both paint alike; two runs on
// two threads share nothing.
#pragma once

#include "pattern/dib.h"

#include <cstdint>

enum MeshRunResult {
    kMeshRunDone,      // every row read, painted and handed back
    kMeshRunStopped,   // a callback asked to stop; the rows before it were handed back
    kMeshRunTooLarge,  // a row of that width (or the pattern's masks) cannot be held in memory
    kMeshRunNoMemory,  // the row block could not be had
};

// A pattern as the run reads it: 24 bits, rows ReadBgrRow reads, width and
// height at least 1.
struct MeshPattern {
    const PackedDib* dib;
    int32_t width;
    int32_t height;
};

// The caller's image. The row is width pixels of blue, green and red; the
// write callback gets the buffer the read callback filled, with the ink laid
// on. Each returns 1 to go on or 0 to stop the run (a read that gives 0 is
// neither painted nor handed back). progress, which may be null, is called
// before row i for every i with i mod 5 = 0 and once with rows_done = height
// after the last row of a run that was not stopped.
struct MeshRows {
    int32_t width;
    int32_t height;
    int (*read_row)(void* context, int32_t row, uint8_t* pixels, int32_t width);
    int (*write_row)(void* context, int32_t row, uint8_t* pixels, int32_t width);
    void (*progress)(void* context, int32_t rows_done, int32_t height);
    void* context;
};

// Lays the tiled pattern over the rows: pixel (x, y) takes the fill colour
// (blue, green, red) where pattern pixel (x mod width, y mod height) is ink.
// Nothing is called when the run cannot start (kMeshRunTooLarge, kMeshRunNoMemory).
MeshRunResult RunMesh(const MeshPattern& pattern, const uint8_t fill_bgr[3], const MeshRows& rows);

// The filter run: the host's image, row by row, with the tiled pattern's ink
// pixels set to the fill colour.
#pragma once

#include "include/zq_mesh.h"

#include <cstdint>
#include <type_traits>

// Runs the filter over the host's image with the settings last saved in
// settings_dir. The host passes the addresses of cells that hold its callbacks.
// 1 after all rows, 0 when the run cannot start (nothing sent, no callback).
extern "C" ZQ_MESH_EXPORT int ZQ_MESH_CDECL FilterProc(void* window, const FilterImageInfo* image,
                                                       RowProc* write_row_cell, RowProc* read_row_cell,
                                                       const char* settings_dir);
// Exactly the type of the host interface (as FilterGetTitle's in title.h).
static_assert(std::is_same<decltype(&FilterProc), FilterProcProc>::value, "FilterProc has the type hosts call");

// The row buffer the host sees starts this far into a page: a host's rows
// usually start at or just after a page boundary, and copies between
// addresses a little apart modulo the page run several times slower (the
// processor takes the loads for the stores' addresses).
constexpr uint64_t kRowPage = 4096;
constexpr uint64_t kRowPlaceInPage = 1024;

// The place of the row in storage that has kRowPage bytes to spare before it;
// the benchmark puts its copy floor's row there too, so both compare alike.
inline uint8_t* PlaceRowInPage(uint8_t* storage)
{
    uintptr_t into_page = reinterpret_cast<uintptr_t>(storage) % kRowPage;
    return storage + (kRowPage + kRowPlaceInPage - into_page) % kRowPage;
}

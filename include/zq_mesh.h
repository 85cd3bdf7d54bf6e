/* The host interface of the ZQ_MESH filter: the image size record, the row
   callback, the three exported functions as pointer types and the progress
   messages the filter sends to the host's window. Plain C without Windows
   types, so that any host, in C or C++ and on any system, can include it. */
#ifndef ZQ_MESH_H
#define ZQ_MESH_H

#include <stdint.h>

/* The exports and the row callbacks use the C calling convention. It is
   spelled out on Windows, where a compiler may be set to another default. */
#if defined(_WIN32)
#define ZQ_MESH_CDECL __cdecl
#else
#define ZQ_MESH_CDECL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The host's image; the filter reads only these two fields. */
typedef struct FilterImageInfo {
    int32_t width;
    int32_t height;
} FilterImageInfo;

/* A row callback: row (0 the first row the host numbers), first and last
   column, the row's pixels (3 bytes each, blue, green, red) and -1. The same
   type serves for reading rows into the buffer and for taking them back; the
   filter ignores the result. */
typedef int(ZQ_MESH_CDECL* RowProc)(int32_t row, int32_t x_first, int32_t x_last, uint8_t* pixels,
                                    int32_t extra);

/* FilterGetTitle: copies the menu title with its NUL into title (at least 250
   bytes), stores 1 and 10 into the two integers; always 1. */
typedef int(ZQ_MESH_CDECL* FilterGetTitleProc)(void* first, char* title, int32_t* third, int32_t* fourth);

/* FilterProc: runs the filter over the host's image with the settings last
   saved in settings_dir. The host passes the addresses of cells holding its
   callbacks; window receives the progress messages. 1 after all rows, 0 when
   the run cannot start (then nothing was sent and no callback made). */
typedef int(ZQ_MESH_CDECL* FilterProcProc)(void* window, const FilterImageInfo* image, RowProc* write_cell,
                                           RowProc* read_cell, const char* settings_dir);

/* FilterOption: the set-up dialog over the parent window; settings_dir is
   where the settings are read and saved. 0 when there is no pattern file. */
typedef int(ZQ_MESH_CDECL* FilterOptionProc)(void* parent, const char* settings_dir);

/* Progress: the message (WM_USER) with wParam kProgressRunning and the
   percentage in lParam every fifth row, then wParam kProgressDone, lParam 0. */
enum {
    kProgressMessage = 0x0400,
    kProgressRunning = 3,
    kProgressDone = 0
};

#ifdef __cplusplus
}
#endif

#endif

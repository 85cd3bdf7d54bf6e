/* The host interface of the ZQ_MESH filter: the image size record, the row
   callback, the three exported functions as pointer types and the progress
   messages the filter sends to the host's window. Plain C without Windows
   types, so that any host, in C or C++ and on any system, can include it.

   Two builds of the filter speak it:
   - ZQ_MESH.dll on Windows exports FilterGetTitle, FilterProc and
     FilterOption (the set-up dialog); window is the host's HWND.
   - libzq_mesh.so on Linux (see "The native library" below) exports
     FilterGetTitle and FilterProc only. */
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

/* Marks the native library's exports while it is built, everything else in it
   being hidden. Empty for hosts, and on Windows, where the module's .def file
   lists the exports. */
#if defined(ZQ_MESH_BUILD_LIBRARY) && defined(__GNUC__) && !defined(_WIN32)
#define ZQ_MESH_EXPORT __attribute__((visibility("default")))
#else
#define ZQ_MESH_EXPORT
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

#if !defined(_WIN32)
/* The native library, libzq_mesh.so.

   Loading: a host opens it by path with dlopen and looks up "FilterGetTitle"
   and "FilterProc" with dlsym; those two are all it exports, with the types
   above and the C calling convention. It needs the C library (libc, libm)
   and nothing else, no C++ runtime either.

   FilterGetTitle gives "Muster", 1 and 10, as the Windows module does.

   Paths use '/'. settings_dir ends in '/'; the settings file zq_mesh.dat
   (272 bytes: red, green, blue as 32-bit integers, 4 reserved bytes, the
   pattern file name in 256 bytes) lies there; no settings file means
   "mesh1.bmp" in black. A backslash is an ordinary character of a file name.

   Patterns: the *.bmp files in the folder zq_mesh/ beside the library file.
   The library finds its own file through the loader (dladdr) when it is
   loaded; a relative path it was opened by counts from the current folder of
   that moment.

   Paths are built in 256-byte buffers: the library's folder, "zq_mesh/" and
   the pattern's name together may have 255 characters, and so may
   settings_dir with "zq_mesh.dat". A longer pattern path is a missing
   pattern (the run returns 0); a longer settings path is no settings file.

   There is no FilterOption natively: the set-up dialog is Windows only. The
   host chooses the pattern and the colour by writing zq_mesh.dat, as
   "zqhost config" and "zqhost apply --pattern NAME --color R,G,B" do.

   window: null (no progress is reported) or a pointer to a ZqMeshProgress,
   which the library calls on the host's thread, inside FilterProc, with the
   progress messages above (message kProgressMessage, then wparam
   kProgressRunning and the percentage in lparam every fifth row, and
   kProgressDone with 0 after the last row). The record must stay valid until
   FilterProc returns. */
typedef struct ZqMeshProgress {
    void (*progress)(void* context, uint32_t message, uintptr_t wparam, intptr_t lparam);
    void* context; /* handed to progress as it is */
} ZqMeshProgress;
#endif

#ifdef __cplusplus
}
#endif

#endif

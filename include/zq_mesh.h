/* The host interface of the ZQ_MESH filter: the image size record, the row
   callback, the three exported functions as pointer types and the progress
   messages the filter sends to the host's window. Plain C without Windows
   types, so that any host, in C or C++ and on any system, can include it.

   Two builds of the filter speak it:
   - ZQ_MESH.dll on Windows exports FilterGetTitle, FilterProc and
     FilterOption (the set-up dialog); window is the host's HWND.
   - libzq_mesh.so on Linux (see "The native library" below) exports
     FilterGetTitle and FilterProc, and beside them the native interface
     for hosts (zq_mesh_run and the calls after it). */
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
   and "FilterProc" with dlsym, with the types above and the C calling
   convention; or it links against it for the native interface below. It needs the C library (libc, libm)
   and nothing else, no C++ runtime either.

   FilterGetTitle gives "Muster", 1 and 10, as the Windows module does.

   Paths use '/'. settings_dir ends in '/'; the settings file zq_mesh.dat
   (272 bytes: red, green, blue as 32-bit integers, 4 reserved bytes, the
   pattern file name in 256 bytes) lies there; no settings file means
   "mesh1.bmp" in black, and a short one gives its bytes over those defaults.
   The pattern name is a file in the pattern folder: a name with '/', and "."
   or "..", is a missing pattern. A backslash is an ordinary character of a
   file name.

   Patterns: the *.bmp files in the folder zq_mesh/ beside the library file.
   The library finds its own file through the loader (dladdr) when it is
   loaded; a relative path it was opened by counts from the current folder of
   that moment.

   Paths are built in 256-byte buffers: the library's folder, "zq_mesh/" and
   the pattern's name together may have 255 characters, and so may
   settings_dir with "zq_mesh.dat". A longer pattern path is a missing
   pattern (the run returns 0); a longer settings path is no settings file.

   There is no FilterOption natively: the set-up dialog is Windows only. A
   host of FilterProc chooses the pattern and the colour by writing
   zq_mesh.dat, as "zqhost config" does; zq_mesh_run below takes them as
   arguments instead, as "zqhost apply --pattern NAME --color R,G,B" gives
   them.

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

/* The native interface for hosts, beside the two exports above: the pattern
   and the colour are given to the call itself (no settings folder), the row
   callbacks carry the host's context, a run that does not start says why, and
   the host can stop a run between rows. pkg-config's "zq-mesh" gives the
   flags to build against it.

   Threads: every call below may run on any thread, and on several at once
   (with different patterns, images and contexts, or the same); none touches
   the state of FilterProc or of another call. The callbacks are made on the
   calling thread, inside the call.

   Patterns: a pattern text without '/' is the name of a file in the
   library's pattern folder (zq_mesh/ beside the library file; that folder,
   the name and its NUL must fit 256 bytes; "." and ".." are no pattern); a
   text with '/' is a path, relative ones counting from the current folder. */

typedef enum ZqMeshStatus {
    ZQ_MESH_DONE = 0,               /* every row read, painted and handed back */
    ZQ_MESH_CANCELLED = 1,          /* a row callback returned 0; the rows before it were handed back */
    ZQ_MESH_NO_PATTERN = 2,         /* no file by that name or path (or a link to nothing) */
    ZQ_MESH_UNREADABLE_PATTERN = 3, /* the file is there but cannot be read as a pattern (reason says why) */
    ZQ_MESH_IMAGE_TOO_LARGE = 4,    /* a row that wide cannot be held in memory */
    ZQ_MESH_NO_MEMORY = 5,          /* the memory for the run could not be had */
    ZQ_MESH_INVALID_ARGUMENT = 6    /* a null job, callback or pattern, an empty pattern, a size below 0 */
} ZqMeshStatus;

/* Reads image row `row` (0 the top) into pixels: width pixels of 3 bytes,
   blue, green, red. 1 when the row stands there; 0 stops the run before the
   row is painted. */
typedef int (*ZqMeshReadRow)(void* context, int32_t row, uint8_t* pixels, int32_t width);
/* Takes image row `row` back, painted. 1 to go on; 0 stops the run after it. */
typedef int (*ZqMeshWriteRow)(void* context, int32_t row, const uint8_t* pixels, int32_t width);
/* The share of rows done, 0 ... 99, before every fifth row (0, 5, 10, ...),
   and 100 after the last row of a run that was not stopped. */
typedef void (*ZqMeshProgressProc)(void* context, int32_t percent);

typedef struct ZqMeshJob {
    int32_t width;   /* pixels a row, at least 0 */
    int32_t height;  /* rows, at least 0 */
    const char* pattern;
    uint8_t red, green, blue;    /* the fill colour */
    ZqMeshReadRow read_row;
    ZqMeshWriteRow write_row;
    ZqMeshProgressProc progress; /* may be null */
    void* context;               /* handed to the callbacks as it is */
} ZqMeshJob;

/* Runs the filter: pixel (x, y) takes the fill colour where the pattern pixel
   (x mod pattern width, y mod pattern height), row 0 the pattern picture's
   top row, has a blue component of 0; every other pixel is handed back as it
   was read. Rows go top to bottom, each read, painted and written before the
   next is read. Any status but ZQ_MESH_DONE and ZQ_MESH_CANCELLED comes
   before the first callback. reason, when not null, receives a short English
   phrase that says why a run did not start or was cancelled (the text of
   zq_mesh_status_text, or for an unreadable pattern what is wrong with the
   file); it is a constant and never needs freeing. */
ZQ_MESH_EXPORT ZqMeshStatus zq_mesh_run(const ZqMeshJob* job, const char** reason);
/* zq_mesh_run as a pointer type, for a host that looks it up by name (dlsym). */
typedef ZqMeshStatus (*ZqMeshRunProc)(const ZqMeshJob* job, const char** reason);

/* A short English phrase for the status, such as "the pattern cannot be found". */
ZQ_MESH_EXPORT const char* zq_mesh_status_text(ZqMeshStatus status);

/* A pattern loaded once, for hosts that paint in their own pixel formats:
   they ask which pattern pixels are ink and lay the colour on themselves, by
   the rule of zq_mesh_run. */
typedef struct ZqMeshPattern ZqMeshPattern;

/* Loads the pattern into *loaded (null unless ZQ_MESH_DONE); reason as for
   zq_mesh_run. */
ZQ_MESH_EXPORT ZqMeshStatus zq_mesh_pattern_load(const char* pattern, ZqMeshPattern** loaded, const char** reason);
/* Width and height of the pattern picture, both at least 1. */
ZQ_MESH_EXPORT void zq_mesh_pattern_size(const ZqMeshPattern* pattern, int32_t* width, int32_t* height);
/* The ink of pattern row `row` (0 the top; taken modulo the height): width
   bytes into ink, 1 for an ink pixel, 0 for another. */
ZQ_MESH_EXPORT void zq_mesh_pattern_ink_row(const ZqMeshPattern* pattern, int32_t row, uint8_t* ink);
ZQ_MESH_EXPORT void zq_mesh_pattern_free(ZqMeshPattern* pattern);

/* The pattern names of the library's folder, in the folder's order (sorted,
   letter case not counting) and at most 101, as the set-up dialog lists
   them: take is called with each; the result is how many there were. */
typedef void (*ZqMeshTakeName)(void* context, const char* name);
ZQ_MESH_EXPORT int32_t zq_mesh_pattern_names(ZqMeshTakeName take, void* context);
#endif

#ifdef __cplusplus
}
#endif

#endif

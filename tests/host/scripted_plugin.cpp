// A plug-in whose FilterProc hands the rows back unchanged, but in a way a
// file in the settings folder chooses, so that the tests can see how the host
// takes a plug-in that misbehaves or a run during which the world changes.
// Built as a DLL for zqhost.exe and as a shared library for the native zqhost.
// The file "script.txt" holds one word:
//   pause         halfway down, create "paused" and wait (up to 60 s) for "go"
//   skip-last     never hand back the last row
//   out-of-order  hand back row 1 before row 0
//   part-of-row   hand back row 0 without its last column
//   crash         halfway down, write through a null pointer: the process
//                 faults inside the run, with the output being written
#include "include/zq_mesh.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#define ZQ_SCRIPTED_EXPORT extern "C" __declspec(dllexport)
static void SleepTenMilliseconds() { Sleep(10); }
#else
#include <unistd.h>
#define ZQ_SCRIPTED_EXPORT extern "C" __attribute__((visibility("default")))
static void SleepTenMilliseconds() { usleep(10000); }
#endif

static int FileExists(const char* path)
{
    FILE* file = fopen(path, "r");
    if (file) fclose(file);
    return file != nullptr;
}

static void ReadScript(const char* settings_dir, char (&word)[32])
{
    char path[1024];
    snprintf(path, sizeof path, "%sscript.txt", settings_dir);
    word[0] = '\0';
    FILE* file = fopen(path, "r");
    if (!file) return;
    if (fscanf(file, "%31s", word) != 1) word[0] = '\0';
    fclose(file);
}

// A store the compiler cannot drop: the fault happens where it stands, also in
// the sanitized build, whose checks would otherwise end the process first.
__attribute__((no_sanitize("null", "address"))) static void WriteThroughNull()
{
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

static void PauseUntilGo(const char* settings_dir)
{
    char path[1024];
    snprintf(path, sizeof path, "%spaused", settings_dir);
    FILE* marker = fopen(path, "w");
    if (marker) fclose(marker);
    snprintf(path, sizeof path, "%sgo", settings_dir);
    for (int waited = 0; waited < 6000 && !FileExists(path); ++waited) SleepTenMilliseconds();
}

ZQ_SCRIPTED_EXPORT int ZQ_MESH_CDECL FilterProc(void*, const FilterImageInfo* image, RowProc* write_cell,
                                                RowProc* read_cell, const char* settings_dir)
{
    char word[32];
    ReadScript(settings_dir, word);
    int32_t width = image->width;
    int32_t height = image->height;
    uint8_t* row = static_cast<uint8_t*>(calloc(3 * static_cast<size_t>(width) + 3, 1));
    uint8_t* other = static_cast<uint8_t*>(calloc(3 * static_cast<size_t>(width) + 3, 1));
    if (!row || !other) {
        free(row);
        free(other);
        return 0;
    }
    for (int32_t i = 0; i < height; ++i) {
        if (!strcmp(word, "pause") && i == height / 2) PauseUntilGo(settings_dir);
        if (!strcmp(word, "skip-last") && i == height - 1) break;
        if (!strcmp(word, "crash") && i == height / 2) WriteThroughNull();
        if (!strcmp(word, "out-of-order") && i == 0 && height > 1) {
            (*read_cell)(0, 0, width - 1, row, -1);
            (*read_cell)(1, 0, width - 1, other, -1);
            (*write_cell)(1, 0, width - 1, other, -1);
            (*write_cell)(0, 0, width - 1, row, -1);
            i = 1;
            continue;
        }
        (*read_cell)(i, 0, width - 1, row, -1);
        int32_t last = !strcmp(word, "part-of-row") && i == 0 ? width - 2 : width - 1;
        (*write_cell)(i, 0, last, row, -1);
    }
    free(row);
    free(other);
    return 1;
}

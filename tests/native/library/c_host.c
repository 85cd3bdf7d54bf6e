/* A host written in C: the public header compiles as strict C99, and the
   library, opened with dlopen, runs from it. Usage: c_host LIBRARY SCRATCH.
   Runs the filter over a 3 x 12 image with the default settings (mesh1.bmp
   in black) and checks the title, the calls, the progress and that only
   pixels set to black changed. Exits 0 when everything holds. */
#include "include/zq_mesh.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

enum { kWidth = 3, kHeight = 12 };

static uint8_t pixels[kHeight][3 * kWidth];
static int next_read = 0;
static int next_write = 0;
static int failures = 0;

static void Check(int holds, const char* what)
{
    if (holds) return;
    fprintf(stderr, "c_host: %s\n", what);
    ++failures;
}

static int ReadRow(int32_t row, int32_t x_first, int32_t x_last, uint8_t* buffer, int32_t extra)
{
    Check(row == next_read && row == next_write && x_first == 0 && x_last == kWidth - 1 && extra == -1,
          "rows read in turn with the whole width");
    if (row < 0 || row >= kHeight) return 0;
    ++next_read;
    memcpy(buffer, pixels[row], sizeof pixels[row]);
    return 1;
}

static int WriteRow(int32_t row, int32_t x_first, int32_t x_last, uint8_t* buffer, int32_t extra)
{
    Check(row == next_write && row + 1 == next_read && x_first == 0 && x_last == kWidth - 1 && extra == -1,
          "each row written after its read");
    if (row < 0 || row >= kHeight) return 0;
    ++next_write;
    memcpy(pixels[row], buffer, sizeof pixels[row]);
    return 1;
}

struct Progress {
    int count;
    intptr_t percent[8];
    int done;
};

static void ReceiveProgress(void* context, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    struct Progress* progress = (struct Progress*)context;
    Check(message == kProgressMessage, "progress message");
    if (wparam == kProgressRunning && progress->count < 8) progress->percent[progress->count++] = lparam;
    if (wparam == kProgressDone) progress->done = next_write == kHeight && lparam == 0;
}

/* dlsym gives an object pointer; copying its bytes is how ISO C takes it as a
   function pointer. */
static void* Lookup(void* library, const char* name)
{
    void* symbol = dlsym(library, name);
    if (!symbol) fprintf(stderr, "c_host: no %s: %s\n", name, dlerror());
    return symbol;
}

int main(int argc, char** argv)
{
    FilterGetTitleProc get_title;
    FilterProcProc filter;
    void* symbol;
    void* library;
    char title[250];
    int32_t third = 0, fourth = 0;
    struct Progress progress = {0, {0}, 0};
    ZqMeshProgress window;
    FilterImageInfo image = {kWidth, kHeight};
    RowProc read_cell = ReadRow;
    RowProc write_cell = WriteRow;
    char settings_dir[4096];
    char settings_file[4096 + 16];
    uint8_t original[kHeight][3 * kWidth];
    int x, y, changed = 0;

    if (argc != 3 || strlen(argv[2]) + 2 > sizeof settings_dir) {
        fprintf(stderr, "usage: c_host LIBRARY SCRATCH\n");
        return 2;
    }
    /* A settings folder without a settings file: the defaults. */
    mkdir(argv[2], 0755);
    snprintf(settings_dir, sizeof settings_dir, "%s/", argv[2]);
    snprintf(settings_file, sizeof settings_file, "%szq_mesh.dat", settings_dir);
    remove(settings_file);

    library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "c_host: %s\n", dlerror());
        return 1;
    }
    if (!(symbol = Lookup(library, "FilterGetTitle"))) return 1;
    memcpy(&get_title, &symbol, sizeof get_title);
    if (!(symbol = Lookup(library, "FilterProc"))) return 1;
    memcpy(&filter, &symbol, sizeof filter);

    Check(get_title(NULL, title, &third, &fourth) == 1, "title result");
    Check(strcmp(title, "Muster") == 0 && third == 1 && fourth == 10, "title, 1 and 10");

    for (y = 0; y < kHeight; ++y)
        for (x = 0; x < 3 * kWidth; ++x) pixels[y][x] = (uint8_t)(1 + (y * 3 * kWidth + x) % 251);
    memcpy(original, pixels, sizeof pixels);
    window.progress = ReceiveProgress;
    window.context = &progress;
    Check(filter(&window, &image, &write_cell, &read_cell, settings_dir) == 1, "run result");
    Check(next_read == kHeight && next_write == kHeight, "every row read and written");
    Check(progress.count == 3 && progress.percent[0] == 0 && progress.percent[1] == 41 &&
              progress.percent[2] == 83 && progress.done,
          "progress 0, 41, 83, then the end");
    /* mesh1.bmp in black: every pixel is as it was or black, and some are black. */
    for (y = 0; y < kHeight; ++y)
        for (x = 0; x < kWidth; ++x) {
            const uint8_t* now = &pixels[y][3 * x];
            if (memcmp(now, &original[y][3 * x], 3) == 0) continue;
            Check(now[0] == 0 && now[1] == 0 && now[2] == 0, "a changed pixel is black");
            ++changed;
        }
    Check(changed > 0, "the pattern's ink is laid on");

    Check(dlclose(library) == 0, "dlclose");
    if (failures == 0) printf("c_host: the library runs from C\n");
    return failures == 0 ? 0 : 1;
}

// The image layer's memory and thread starts as the shipped programs have
// them: plain blocks of the C library, and every thread may start. The tests
// link memory_testing.cpp in this file's place, which gives the same services
// with failure limits and counters, so the programs neither carry nor pay for
// them.
#include "imageio/memory.h"

#include <cstdlib>

void* ImageioAlloc(size_t bytes)
{
    if (bytes == 0) return nullptr;
    return malloc(bytes);
}

void ImageioFree(void* block) { free(block); }

void* ImageioZlibAlloc(void*, unsigned items, unsigned size)
{
    size_t bytes = 0;
    if (__builtin_mul_overflow(static_cast<size_t>(items), static_cast<size_t>(size), &bytes)) return nullptr;
    return ImageioAlloc(bytes);
}

void ImageioZlibFree(void*, void* block) { ImageioFree(block); }

int ImageioMayStartThread() { return 1; }

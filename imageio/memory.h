// The image layer's memory and threads: every block it takes goes through
// here, and every worker thread asks here first. The shipped programs link
// memory_product.cpp, plain; the tests link memory_testing.cpp, with which a
// test can make any of them fail and can see the bytes held
// (imageio_testing.h).
#pragma once

#include <cstddef>

// A block of bytes, not cleared; null when there is no memory (or the test
// limit is reached). ImageioFree takes null too.
void* ImageioAlloc(size_t bytes);
void ImageioFree(void* block);

// The same for zlib's own allocations (its zalloc and zfree).
void* ImageioZlibAlloc(void* opaque, unsigned items, unsigned size);
void ImageioZlibFree(void* opaque, void* block);

// 0 when a test says the next worker thread must fail to start.
int ImageioMayStartThread();

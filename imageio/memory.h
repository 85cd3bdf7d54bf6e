// The image writers' and readers' memory: every block they take goes through
// here, so that a test can make any of them fail (imageio_testing.h).
#pragma once

#include <cstddef>

// A block of bytes, not cleared; null when there is no memory (or the test
// limit is reached). ImageioFree takes null too.
void* ImageioAlloc(size_t bytes);
void ImageioFree(void* block);

// The same for zlib's own allocations (its zalloc and zfree).
void* ImageioZlibAlloc(void* opaque, unsigned items, unsigned size);
void ImageioZlibFree(void* opaque, void* block);

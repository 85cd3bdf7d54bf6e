/*
 * Blocks come straight from malloc behind an atomic countdown that can make allocations fail on
 * purpose; zlib's requests pass through the same gate.
 */
#include "imageio/memory.h"

#include "imageio/imageio_testing.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

// Allocations still allowed; -1 for no limit. Workers allocate too, so it is atomic.
std::atomic<int64_t> allocations_left{-1};

bool MayAllocate()
{
    int64_t left = allocations_left.load();
    // A failed exchange reloads left, so 0 is checked again and two threads cannot both take the
    // last allowance.
    while (left >= 0) {
        if (left == 0) return false;
        if (allocations_left.compare_exchange_weak(left, left - 1)) return true;
    }
    return true;
}

}  // namespace

void ImageioFailAllocationsAfter(int64_t allocations) { allocations_left.store(allocations < 0 ? -1 : allocations); }

void* ImageioAlloc(size_t bytes)
{
    if (bytes == 0 || !MayAllocate()) return nullptr;
    return malloc(bytes);
}

void ImageioFree(void* block) { free(block); }

void* ImageioZlibAlloc(void*, unsigned items, unsigned size)
{
    size_t bytes = 0;
    // A wrapped product would yield a block too small.
    if (__builtin_mul_overflow(static_cast<size_t>(items), static_cast<size_t>(size), &bytes)) return nullptr;
    return ImageioAlloc(bytes);
}

void ImageioZlibFree(void*, void* block) { ImageioFree(block); }

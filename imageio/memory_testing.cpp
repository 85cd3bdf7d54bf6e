// The test build's memory and thread starts of the image layer, linked in
// place of memory_product.cpp into the native tests, the fuzz target and the
// benchmarks and tools of the native build: the same services, with limits
// that make allocations or thread starts fail and the bytes held counted
// (imageio_testing.h). Each block carries its size in front of it, so that
// the bytes held can be counted down when it is given back.
#include "imageio/memory.h"

#include "imageio/imageio_testing.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

// Allocations and thread starts still allowed; -1 for no limit. Workers
// allocate too, so these are atomic.
std::atomic<int64_t> allocations_left{-1};
std::atomic<int64_t> thread_starts_left{-1};
std::atomic<size_t> bytes_held{0};
std::atomic<size_t> bytes_peak{0};

constexpr size_t kSizeField = 16;  // keeps the caller's part aligned for any type

bool TakeOne(std::atomic<int64_t>& left_counter)
{
    int64_t left = left_counter.load();
    while (left >= 0) {
        if (left == 0) return false;
        if (left_counter.compare_exchange_weak(left, left - 1)) return true;
    }
    return true;
}

}  // namespace

void ImageioFailAllocationsAfter(int64_t allocations) { allocations_left.store(allocations < 0 ? -1 : allocations); }
void ImageioFailThreadStartsAfter(int64_t starts) { thread_starts_left.store(starts < 0 ? -1 : starts); }
size_t ImageioBytesHeld() { return bytes_held.load(); }
size_t ImageioBytesPeak() { return bytes_peak.load(); }
void ImageioResetBytesPeak() { bytes_peak.store(bytes_held.load()); }

void* ImageioAlloc(size_t bytes)
{
    if (bytes == 0 || bytes > SIZE_MAX - kSizeField || !TakeOne(allocations_left)) return nullptr;
    auto* block = static_cast<unsigned char*>(malloc(kSizeField + bytes));
    if (!block) return nullptr;
    *reinterpret_cast<size_t*>(block) = bytes;
    size_t held = bytes_held.fetch_add(bytes) + bytes;
    size_t peak = bytes_peak.load();
    while (held > peak && !bytes_peak.compare_exchange_weak(peak, held)) {
    }
    return block + kSizeField;
}

void ImageioFree(void* block)
{
    if (!block) return;
    auto* start = static_cast<unsigned char*>(block) - kSizeField;
    bytes_held.fetch_sub(*reinterpret_cast<size_t*>(start));
    free(start);
}

void* ImageioZlibAlloc(void*, unsigned items, unsigned size)
{
    size_t bytes = 0;
    if (__builtin_mul_overflow(static_cast<size_t>(items), static_cast<size_t>(size), &bytes)) return nullptr;
    return ImageioAlloc(bytes);
}

void ImageioZlibFree(void*, void* block) { ImageioFree(block); }

int ImageioMayStartThread() { return TakeOne(thread_starts_left); }

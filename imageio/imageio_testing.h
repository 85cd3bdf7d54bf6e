// What the tests see of the image layer's memory and threads: limits that make
// allocations (zlib's own included) or thread starts fail, and the bytes held.
// Only memory_testing.cpp has them; the shipped programs link
// memory_product.cpp, which has none.
#pragma once

#include <cstddef>
#include <cstdint>

// Lets this many more allocations succeed, then fails every further one;
// -1 (the default) lets all through.
void ImageioFailAllocationsAfter(int64_t allocations);
// Lets this many more worker threads start, then makes every further start
// fail as a refused std::thread would; -1 (the default) lets all start.
void ImageioFailThreadStartsAfter(int64_t starts);

// Bytes allocated and not yet given back, and the most held at once since the
// last reset.
size_t ImageioBytesHeld();
size_t ImageioBytesPeak();
void ImageioResetBytesPeak();

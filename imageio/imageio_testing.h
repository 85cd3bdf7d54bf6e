// What the tests see of the image writers' memory: a limit that makes their
// allocations fail, zlib's own included.
#pragma once

#include <cstdint>

// Lets this many more allocations succeed, then fails every further one;
// -1 (the default) lets all through.
void ImageioFailAllocationsAfter(int64_t allocations);

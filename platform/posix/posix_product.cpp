// Memory blocks and the wait cursor as the shipped library and the native
// zqhost have them: plain zero-filled blocks, and no cursor (the native
// library draws nothing). The tests link posix_testing.cpp in this file's
// place, which gives the same services with counting, so the shipped programs
// neither carry nor pay for it.
#include "platform/platform.h"

#include <cstdlib>

void* AllocBlock(size_t bytes)
{
    if (bytes == 0) return nullptr;
    return calloc(1, bytes);
}

void FreeBlock(void* block) { free(block); }

void* BeginWaitCursor() { return nullptr; }

void EndWaitCursor(void*) {}

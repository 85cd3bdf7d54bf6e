// The test build's memory blocks and wait cursor, linked in place of
// posix_product.cpp into the native tests, the fuzz targets and the bench:
// the same services, counted (posix_testing.h). Blocks are allocated exactly
// as the library allocates them, with their sizes kept aside rather than in a
// header, so that the sanitizers watch each block's own bounds.
#include "platform/posix/posix_testing.h"

#include "platform/platform.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include <sys/resource.h>

// Never destroyed, so that blocks given back at exit still find their size.
static std::unordered_map<void*, size_t>& BlockSizes()
{
    static auto* sizes = new std::unordered_map<void*, size_t>();
    return *sizes;
}

static size_t block_bytes_held = 0;
static size_t block_bytes_peak = 0;
// Filters run on several threads at once share the count.
static std::mutex block_count_lock;

size_t PosixBlockBytesHeld() { return block_bytes_held; }
size_t PosixBlockBytesPeak() { return block_bytes_peak; }
void PosixResetBlockBytesPeak() { block_bytes_peak = block_bytes_held; }

void* AllocBlock(size_t bytes)
{
    if (bytes == 0) return nullptr;
    void* block = calloc(1, bytes);
    if (!block) return nullptr;
    std::lock_guard<std::mutex> hold(block_count_lock);
    BlockSizes()[block] = bytes;
    block_bytes_held += bytes;
    block_bytes_peak = std::max(block_bytes_peak, block_bytes_held);
    return block;
}

void FreeBlock(void* block)
{
    if (!block) return;
    std::unique_lock<std::mutex> hold(block_count_lock);
    auto found = BlockSizes().find(block);
    if (found != BlockSizes().end()) {
        block_bytes_held -= found->second;
        BlockSizes().erase(found);
    }
    hold.unlock();
    free(block);
}

static int wait_cursor_depth = 0;

int PosixWaitCursorDepth() { return wait_cursor_depth; }

void* BeginWaitCursor()
{
    ++wait_cursor_depth;
    return nullptr;
}

void EndWaitCursor(void*) { --wait_cursor_depth; }

// A full disk, as the system itself makes it: the process may not grow a file
// past the limit, so a record write stops there and fails (EFBIG) in the
// product's own code. Record files are written from their start, so the limit
// is the number of bytes that get through.
void PosixSetRecordWriteLimit(int64_t bytes)
{
    static rlimit original = {RLIM_INFINITY, RLIM_INFINITY};
    static bool saved = false;
    if (!saved) {
        getrlimit(RLIMIT_FSIZE, &original);
        // Past the limit the system would otherwise end the process.
        signal(SIGXFSZ, SIG_IGN);
        saved = true;
    }
    rlimit limit = original;
    if (bytes >= 0) limit.rlim_cur = std::min<rlim_t>(static_cast<rlim_t>(bytes), original.rlim_max);
    setrlimit(RLIMIT_FSIZE, &limit);
}

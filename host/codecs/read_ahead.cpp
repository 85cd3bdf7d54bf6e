/*
 * Runs a decoder on a worker thread that fills a ring of rows, which the caller empties in order.
 * Two counters under one lock carry the state: `read` moves when a row is decoded, `taken` when it
 * is copied out, and their difference is the rows waiting. Decoding and copying happen with the
 * lock released, since the counters keep the two sides on different slots. A successful start must
 * be ended by StopReadAhead, which joins the thread before freeing what it uses.
 */
#include "host/codecs/read_ahead.h"

#include "imageio/work_pool.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

struct ReadAhead {
    const ImageReaderOps* ops;
    ImageReader* reader;
    int32_t height;
    size_t row_bytes;
    uint8_t* ring;       // ring_rows rows; row r in slot r % ring_rows
    int32_t ring_rows;
    // Each side wakes the other only once a batch of rows (or of free slots)
    // is there: a wake-up per row costs more than the row where waking goes
    // through the system (Windows' semaphores under the C++ threads).
    int32_t batch_rows;
    // Set under the lock while a side waits, so the other skips needless notifications.
    int reader_waiting;
    int taker_waiting;
    std::mutex lock;
    std::condition_variable changed;
    int32_t read;        // rows first … read - 1 are in the ring or taken
    int32_t taken;       // the caller's next row
    int failed;          // the reader failed at row `read`
    char why[kReasonSize];
    int stopping;
    WorkerThread* thread;
};

static void ReadRows(void* context)
{
    ReadAhead* ahead = static_cast<ReadAhead*>(context);
    std::unique_lock<std::mutex> hold(ahead->lock);
    while (ahead->read < ahead->height) {
        ahead->reader_waiting = 1;
        ahead->changed.wait(hold, [ahead] { return ahead->stopping || ahead->read - ahead->taken < ahead->ring_rows; });
        ahead->reader_waiting = 0;
        if (ahead->stopping) return;
        const int32_t row = ahead->read;
        hold.unlock();
        uint8_t* slot = ahead->ring + static_cast<size_t>(row % ahead->ring_rows) * ahead->row_bytes;
        char why[kReasonSize] = "";
        const int ok = ahead->ops->read_row(ahead->reader, row, slot, why);
        hold.lock();
        if (!ok) {
            ahead->failed = 1;
            memcpy(ahead->why, why, sizeof why);
        } else {
            ahead->read = row + 1;
        }
        // The last row and a failure wake the taker at once, since no full batch may follow them.
        if (ahead->taker_waiting &&
            (!ok || ahead->read == ahead->height || ahead->read - ahead->taken >= ahead->batch_rows))
            ahead->changed.notify_all();
        if (!ok) return;
    }
}

int StartReadAhead(const ImageReaderOps* ops, ImageReader* reader, int32_t first, int32_t height, size_t row_bytes,
                   ReadAhead** ahead_out)
{
    *ahead_out = nullptr;
    if (first >= height || row_bytes == 0) return 0;
    int64_t rows = static_cast<int64_t>(kReadAheadBytes / row_bytes);
    if (rows < kReadAheadLeastRows) rows = kReadAheadLeastRows;
    // Capped after the minimum, so a picture with 5 rows left gets a ring of 5.
    if (rows > height - first) rows = height - first;
    void* block = calloc(1, sizeof(ReadAhead));
    if (!block) return 0;
    // The mutex and condition variable need constructing, hence the explicit destructor call
    // before each free.
    ReadAhead* ahead = new (block) ReadAhead();
    ahead->ops = ops;
    ahead->reader = reader;
    ahead->height = height;
    ahead->row_bytes = row_bytes;
    ahead->ring_rows = static_cast<int32_t>(rows);
    // With 8192-byte rows and enough of them left, the ring has 256 rows and a batch is 32.
    ahead->batch_rows = ahead->ring_rows / 8 > 1 ? ahead->ring_rows / 8 : 1;
    ahead->read = first;
    ahead->taken = first;
    ahead->ring = static_cast<uint8_t*>(malloc(static_cast<size_t>(rows) * row_bytes));
    if (ahead->ring && StartWorkerThread(ReadRows, ahead, &ahead->thread)) {
        *ahead_out = ahead;
        return 1;
    }
    free(ahead->ring);
    ahead->~ReadAhead();
    free(ahead);
    return 0;
}

int TakeReadAheadRow(ReadAhead* ahead, uint8_t* samples, char (&why)[kReasonSize])
{
    std::unique_lock<std::mutex> hold(ahead->lock);
    const int32_t row = ahead->taken;
    ahead->taker_waiting = 1;
    ahead->changed.wait(hold, [ahead, row] { return ahead->read > row || ahead->failed; });
    ahead->taker_waiting = 0;
    // Rows decoded before a failure are still handed out; the reason comes only once the taker
    // reaches the failed row.
    if (ahead->read <= row) {
        memcpy(why, ahead->why, sizeof why);
        return 0;
    }
    // The thread does not write this row's slot again before it is taken.
    hold.unlock();
    memcpy(samples, ahead->ring + static_cast<size_t>(row % ahead->ring_rows) * ahead->row_bytes, ahead->row_bytes);
    hold.lock();
    ahead->taken = row + 1;
    // With 16 slots and batches of 2, a waiting reader is woken when 14 rows are left.
    if (ahead->reader_waiting && ahead->ring_rows - (ahead->read - ahead->taken) >= ahead->batch_rows)
        ahead->changed.notify_all();
    return 1;
}

int32_t StopReadAhead(ReadAhead* ahead, int* failed)
{
    if (!ahead) return 0;
    {
        std::lock_guard<std::mutex> hold(ahead->lock);
        ahead->stopping = 1;
    }
    ahead->changed.notify_all();
    JoinWorkerThread(ahead->thread);
    // Safe to read without the lock once the thread has ended; rows decoded but not taken are
    // discarded, yet count here.
    const int32_t next = ahead->read;
    *failed = ahead->failed;
    free(ahead->ring);
    ahead->~ReadAhead();
    free(ahead);
    return next;
}

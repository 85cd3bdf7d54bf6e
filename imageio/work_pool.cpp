/*
 * Runs queued tasks on a fixed set of threads, oldest first, and separately starts and joins
 * single threads. SubmitWork appends to a linked list under the lock and wakes one worker;
 * WorkerMain unlinks the head and runs it with the lock released, so tasks overlap. With no thread
 * started the list stays unused and tasks run inside SubmitWork. StopWorkPool must come after the
 * last SubmitWork, because it frees the pool.
 */
#include "imageio/work_pool.h"

#include "imageio/memory.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

struct WorkPool {
    std::mutex lock;
    std::condition_variable work_ready;
    WorkItem* first;  // the queue, oldest first
    WorkItem* last;
    int stopping;
    std::thread* threads;
    // Counts only the threads that started, so StopWorkPool never joins or destroys an
    // unconstructed slot.
    int thread_count;
};

namespace {

void WorkerMain(WorkPool* pool, int worker)
{
    std::unique_lock<std::mutex> hold(pool->lock);
    for (;;) {
        pool->work_ready.wait(hold, [pool] { return pool->first || pool->stopping; });
        WorkItem* item = pool->first;
        if (!item) return;  // stopping with nothing left
        // The link is read before run, as the caller may free or reuse the item once it has run.
        pool->first = item->next;
        // Otherwise SubmitWork would link the next task behind one already taken, and no worker
        // would find it.
        if (!pool->first) pool->last = nullptr;
        hold.unlock();
        item->run(item, worker);
        hold.lock();
    }
}

}  // namespace

int StartWorkPool(int threads, WorkPool** pool_out)
{
    *pool_out = nullptr;
    if (threads <= 0) threads = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency gives 0 when it cannot tell.
    if (threads < 1) threads = 1;
    void* block = ImageioAlloc(sizeof(WorkPool));
    if (!block) return 0;
    // The parentheses zero the plain members; the empty queue, stopping and thread_count rely on
    // that.
    WorkPool* pool = new (block) WorkPool();
    pool->threads = static_cast<std::thread*>(ImageioAlloc(sizeof(std::thread) * static_cast<size_t>(threads)));
    // Without room for the threads the pool runs its tasks on the caller's.
    for (int i = 0; pool->threads && i < threads; ++i) {
        if (!ImageioMayStartThread()) break;
        try {
            new (&pool->threads[i]) std::thread(WorkerMain, pool, i);
        } catch (...) {
            break;
        }
        ++pool->thread_count;
    }
    *pool_out = pool;
    return 1;
}

int WorkPoolSlots(const WorkPool* pool) { return pool->thread_count > 0 ? pool->thread_count : 1; }

int WorkPoolRunsApart(const WorkPool* pool) { return pool->thread_count > 0; }

void SubmitWork(WorkPool* pool, WorkItem* item)
{
    if (pool->thread_count == 0) {
        item->run(item, 0);
        return;
    }
    item->next = nullptr;
    {
        std::lock_guard<std::mutex> hold(pool->lock);
        if (pool->last) pool->last->next = item;
        else pool->first = item;
        pool->last = item;
    }
    pool->work_ready.notify_one();
}

void StopWorkPool(WorkPool* pool)
{
    if (!pool) return;
    {
        std::lock_guard<std::mutex> hold(pool->lock);
        pool->stopping = 1;
    }
    pool->work_ready.notify_all();
    for (int i = 0; i < pool->thread_count; ++i) {
        pool->threads[i].join();
        pool->threads[i].~thread();
    }
    ImageioFree(pool->threads);
    pool->~WorkPool();
    ImageioFree(pool);
}

struct WorkerThread {
    std::thread thread;
};

int StartWorkerThread(void (*run)(void* context), void* context, WorkerThread** thread_out)
{
    *thread_out = nullptr;
    if (!ImageioMayStartThread()) return 0;
    void* block = ImageioAlloc(sizeof(WorkerThread));
    if (!block) return 0;
    WorkerThread* started = new (block) WorkerThread();
    try {
        started->thread = std::thread(run, context);
    } catch (...) {
        started->~WorkerThread();
        ImageioFree(block);
        return 0;
    }
    *thread_out = started;
    return 1;
}

void JoinWorkerThread(WorkerThread* thread)
{
    if (!thread) return;
    // Destroying a thread that is still joinable would end the program, so the join comes first.
    thread->thread.join();
    thread->~WorkerThread();
    ImageioFree(thread);
}

// A pool of worker threads that the writers of a run share (the PNG writer's
// bands, the JPEG writer's bands, and every file of a batch at once), so that
// the machine's cores are shared out rather than taken once per writer.
//
// A task is a WorkItem the caller keeps alive until the task has run; the
// pool only links it into its queue, so handing work over never allocates
// and never fails. Each task is told which worker runs it (0 … workers - 1),
// so that a caller may keep per-worker state, such as a zlib stream, with no
// lock around it. Tasks must not wait for other tasks.
#pragma once

#include <cstdint>

struct WorkPool;

struct WorkItem {
    void (*run)(WorkItem* item, int worker);
    WorkItem* next;  // the pool's own
};

// Starts up to `threads` workers (0: one per core). A pool that can start no
// worker (a refused thread) still works: it runs each task on the caller's
// thread, at once, as worker 0. 0 only when there is no memory for the pool.
int StartWorkPool(int threads, WorkPool** pool);

// The number of workers, at least 1 (the caller's own thread when none
// started): the size of per-worker state.
int WorkPoolSlots(const WorkPool* pool);
// 1 when the tasks run on threads of their own.
int WorkPoolRunsApart(const WorkPool* pool);

// Queues the task (or runs it at once when the pool has no thread).
void SubmitWork(WorkPool* pool, WorkItem* item);

// Runs what is queued, then stops the workers and frees the pool; nothing for
// null.
void StopWorkPool(WorkPool* pool);

// A thread of its own, for work that waits on its caller rather than on the
// machine (a decoder reading ahead of the rows taken). 0 when no thread can
// be started (or no memory is left).
struct WorkerThread;
int StartWorkerThread(void (*run)(void* context), void* context, WorkerThread** thread);
// Waits for the thread's end and frees it; nothing for null.
void JoinWorkerThread(WorkerThread* thread);

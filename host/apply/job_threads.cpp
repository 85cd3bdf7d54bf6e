/*
 * Runs numbered jobs on several threads that draw from one shared queue. The caller's thread works
 * through the same loop as the started ones, then joins them, so the queue can live on its stack.
 */
#include "host/apply/job_threads.h"

#include "imageio/work_pool.h"

#include <mutex>
#include <vector>

struct JobQueue {
    // Guards next and stopped; the other fields are set before any thread starts and only read
    // afterwards.
    std::mutex lock;
    size_t next;  // the first job not yet taken
    size_t jobs;
    int stopped;  // a job asked that no more begin
    int (*run_job)(void* context, size_t job, int thread);
    void* context;
};

struct JobThread {
    JobQueue* queue;
    int thread;
};

static void TakeJobs(void* context)
{
    JobThread* self = static_cast<JobThread*>(context);
    JobQueue* queue = self->queue;
    for (;;) {
        size_t job = 0;
        {
            std::lock_guard<std::mutex> hold(queue->lock);
            if (queue->stopped || queue->next >= queue->jobs) return;
            job = queue->next++;
        }
        // Called without the lock, or the jobs would run one at a time.
        if (!queue->run_job(queue->context, job, self->thread)) {
            std::lock_guard<std::mutex> hold(queue->lock);
            queue->stopped = 1;
        }
    }
}

void RunJobsOnThreads(int threads, size_t jobs, int (*run_job)(void* context, size_t job, int thread),
                      void* context)
{
    if (threads < 1) threads = 1;
    JobQueue queue;
    queue.next = 0;
    queue.jobs = jobs;
    queue.stopped = 0;
    queue.run_job = run_job;
    queue.context = context;
    // Sized once and not resized, since the threads hold pointers to its elements.
    std::vector<JobThread> selves(static_cast<size_t>(threads));
    std::vector<WorkerThread*> started(static_cast<size_t>(threads), nullptr);
    for (int i = 0; i < threads; ++i) selves[static_cast<size_t>(i)] = {&queue, i};
    // Thread 0 is the caller's, so that the batch goes on when no other
    // thread can be had.
    for (int i = 1; i < threads; ++i)
        if (!StartWorkerThread(TakeJobs, &selves[static_cast<size_t>(i)], &started[static_cast<size_t>(i)])) break;
    TakeJobs(&selves[0]);
    // Must come before returning: the threads still use queue and selves.
    for (WorkerThread* thread : started) JoinWorkerThread(thread);
}

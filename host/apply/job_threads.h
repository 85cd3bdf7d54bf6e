// The files of a batch on several threads at once: each thread takes the
// next file in input order, so that at most `threads` are in flight, and
// none is taken once a file's run has asked the batch to stop.
#pragma once

#include <cstddef>

// Runs run_job(context, job, thread) for job = 0 … jobs - 1 on up to
// `threads` threads (thread = 0 … threads - 1, the caller's own being 0), each
// job once; a run_job that gives 0 lets no further job start (those at work
// finish). Returns once every job taken has finished. With fewer threads to
// be had the jobs run on those there are, at worst all on the caller's.
void RunJobsOnThreads(int threads, size_t jobs, int (*run_job)(void* context, size_t job, int thread),
                      void* context);

// Interrupts natively: SIGINT (Ctrl+C), SIGTERM and SIGHUP (the terminal
// closing) are taken by a thread of their own, which runs the cleanup as the
// Windows console handler does and ends the program with kExitInterrupted.
#include "host/platform/interrupts.h"

#include "host/base/exit_codes.h"
#include "host/platform/output_file.h"

#include <csignal>
#include <initializer_list>

#include <pthread.h>
#include <unistd.h>

struct InterruptWatch {
    int installed;
    pthread_mutex_t lock;
    void (*cleanup)();
};

static InterruptWatch watch = {0, PTHREAD_MUTEX_INITIALIZER, nullptr};

static sigset_t watched_signals;

// The three, less any the program was started with ignoring (nohup, a
// background job): blocked and waited for, an ignored signal would be taken
// after all.
static sigset_t InterruptSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action;
        if (sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) continue;
        sigaddset(&signals, signal_number);
    }
    return signals;
}

// Waits while the main thread may be anywhere, in the plug-in included; the
// process ends here, so the lock is never given back. An ordinary thread, not
// a signal handler, so the cleanup may do what it likes.
static void* WaitForInterrupt(void*)
{
    int signal_number = 0;
    while (sigwait(&watched_signals, &signal_number) != 0) {
    }
    pthread_mutex_lock(&watch.lock);
    if (watch.cleanup) watch.cleanup();
    RemovePendingOutput();
    static const char kMessage[] = "\nzqhost: interrupted.\n";
    ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    (void)written;
    _exit(kExitInterrupted);
}

void WatchInterrupts(void (*cleanup)())
{
    if (!watch.installed) {
        // Blocked before any other thread starts, so that every thread keeps
        // them blocked and the watcher alone receives them.
        watched_signals = InterruptSignals();
        sigset_t previous;
        pthread_sigmask(SIG_BLOCK, &watched_signals, &previous);
        pthread_t thread;
        if (pthread_create(&thread, nullptr, WaitForInterrupt, nullptr) == 0) {
            pthread_detach(thread);
            watch.installed = 1;
        } else {
            // Without the watcher the signals keep their default action.
            pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        }
    }
    HoldInterrupts();
    watch.cleanup = cleanup;
    ReleaseInterrupts();
}

void HoldInterrupts()
{
    if (watch.installed) pthread_mutex_lock(&watch.lock);
}

void ReleaseInterrupts()
{
    if (watch.installed) pthread_mutex_unlock(&watch.lock);
}

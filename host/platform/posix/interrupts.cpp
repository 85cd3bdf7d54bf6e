// Interrupts natively: SIGINT (Ctrl+C), SIGTERM and SIGHUP (the terminal
// closing) are taken by a thread of their own, which runs the cleanup as the
// Windows console handler does and ends the program with kExitInterrupted.
// Crashes: the fault signals are caught in the thread that faults, on a
// stack of their own for the main thread (a stack overflow leaves none).
#include "host/platform/interrupts.h"

#include "host/base/exit_codes.h"
#include "host/platform/output_file.h"

#include <csignal>
#include <cstddef>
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

struct CrashSignal {
    int number;
    const char* line;
};

static const CrashSignal kCrashSignals[] = {
    {SIGSEGV, "\nzqhost: crashed (SIGSEGV: a bad memory access).\n"},
    {SIGBUS, "\nzqhost: crashed (SIGBUS: a bad memory access).\n"},
    {SIGFPE, "\nzqhost: crashed (SIGFPE: an arithmetic fault).\n"},
    {SIGILL, "\nzqhost: crashed (SIGILL: an illegal instruction).\n"},
    {SIGABRT, "\nzqhost: crashed (SIGABRT: the program aborted).\n"},
};
constexpr size_t kCrashSignalCount = sizeof kCrashSignals / sizeof kCrashSignals[0];

// The actions the signals had before (the default, or a sanitizer's).
static struct sigaction crash_previous[kCrashSignalCount];

static size_t StringLength(const char* text)
{
    size_t length = 0;
    while (text[length]) ++length;
    return length;
}

// Only what a signal handler may do: unlink, write, sigaction, raise.
static void OnCrash(int signal_number, siginfo_t* info, void*)
{
    RemovePendingOutput();
    for (size_t i = 0; i < kCrashSignalCount; ++i) {
        if (kCrashSignals[i].number != signal_number) continue;
        ssize_t written = write(STDERR_FILENO, kCrashSignals[i].line, StringLength(kCrashSignals[i].line));
        (void)written;
        sigaction(signal_number, &crash_previous[i], nullptr);
    }
    // A signal that was sent (abort, kill) is sent again; it waits until this
    // handler returns. A fault needs nothing: on return the instruction runs
    // again and faults into the action restored.
    if (info->si_code <= 0) raise(signal_number);
}

void WatchCrashes()
{
    static int installed = 0;
    if (installed) return;
    installed = 1;
    static char crash_stack[64 * 1024];
    stack_t stack = {};
    stack.ss_sp = crash_stack;
    stack.ss_size = sizeof crash_stack;
    sigaltstack(&stack, nullptr);
    struct sigaction action = {};
    action.sa_sigaction = OnCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kCrashSignalCount; ++i) sigaction(kCrashSignals[i].number, &action, &crash_previous[i]);
}

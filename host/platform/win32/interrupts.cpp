#include "host/platform/interrupts.h"

#include "host/base/exit_codes.h"
#include "host/platform/output_file.h"

#include <windows.h>

#include <cstdio>

struct InterruptWatch {
    int installed;
    CRITICAL_SECTION lock;
    void (*cleanup)();
};

static InterruptWatch watch;

// Runs on a thread of its own while the main thread may be anywhere, in the
// plug-in included; the process ends here, so the lock is never given back.
static BOOL WINAPI OnConsoleEvent(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    EnterCriticalSection(&watch.lock);
    if (watch.cleanup) watch.cleanup();
    RemovePendingOutput();
    fputs("\nzqhost: interrupted.\n", stderr);
    fflush(stderr);
    ExitProcess(kExitInterrupted);
}

void WatchInterrupts(void (*cleanup)())
{
    if (!watch.installed) {
        InitializeCriticalSection(&watch.lock);
        SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
        watch.installed = 1;
    }
    HoldInterrupts();
    watch.cleanup = cleanup;
    ReleaseInterrupts();
}

void HoldInterrupts()
{
    if (watch.installed) EnterCriticalSection(&watch.lock);
}

void ReleaseInterrupts()
{
    if (watch.installed) LeaveCriticalSection(&watch.lock);
}

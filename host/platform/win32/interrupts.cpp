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

// The lock is made by whichever of the two watches comes first.
static void MakeInterruptLock()
{
    static int made = 0;
    if (made) return;
    InitializeCriticalSection(&watch.lock);
    made = 1;
}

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
        MakeInterruptLock();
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

// "0x" and eight hexadecimal digits, without the C runtime, which a crashed
// thread may have left holding its locks.
static void HexOf(DWORD value, char (&text)[11])
{
    text[0] = '0';
    text[1] = 'x';
    for (int i = 0; i < 8; ++i) text[2 + i] = "0123456789ABCDEF"[(value >> (28 - 4 * i)) & 0xF];
    text[10] = '\0';
}

// Runs on the thread that faulted. The lock is a critical section, which the
// same thread may enter again, so a fault while it is held does not wait; the
// process ends here, without its exit handlers, which might fault again.
static LONG WINAPI OnCrash(EXCEPTION_POINTERS* exception)
{
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    EnterCriticalSection(&watch.lock);
    if (watch.cleanup) watch.cleanup();
    RemovePendingOutput();
    char hex[11];
    HexOf(code, hex);
    char line[64] = "\nzqhost: crashed (exception ";
    lstrcatA(line, hex);
    lstrcatA(line, ").\n");
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(lstrlenA(line)), &written, nullptr);
    TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_EXECUTE_HANDLER;
}

void WatchCrashes()
{
    MakeInterruptLock();
    SetUnhandledExceptionFilter(OnCrash);
}

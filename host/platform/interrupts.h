// Interrupts: Ctrl+C, Ctrl+Break and closing the console on Windows; SIGINT,
// SIGTERM and SIGHUP natively. zqhost runs one cleanup of its own and ends
// with kExitInterrupted, so that a script never takes a stopped run for a
// finished one. And crashes: a fault anywhere in the process (a codec, the
// plug-in, a worker thread) removes the output being written and ends the
// program as the fault would have, never with status 0.
#pragma once

// Installs the handler (once) and makes cleanup, which may be null, the one
// it runs.
void WatchInterrupts(void (*cleanup)());

// The handler runs the cleanup while holding this lock, and so waits while
// the program holds it: work that the cleanup must see whole (making or
// removing what it removes) goes between these two calls.
void HoldInterrupts();
void ReleaseInterrupts();

// Installs the crash handlers (once): on Windows an unhandled exception runs
// the cleanup, removes the pending output, says so in one line and ends the
// process with the exception's code (as Windows ends a crashed program, but
// without the debugger that Wine would start, which ends it with status 0);
// natively SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT remove the pending
// output, say so and are raised again to the action they had before, which
// ends the program by that signal. (Natively the cleanup is left out: a
// signal handler may do no more than remove a file.)
void WatchCrashes();

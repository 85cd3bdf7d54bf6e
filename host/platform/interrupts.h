// Interrupts: Ctrl+C, Ctrl+Break and closing the console on Windows; SIGINT,
// SIGTERM and SIGHUP natively. zqhost runs one cleanup of its own and ends
// with kExitInterrupted, so that a script never takes a stopped run for a
// finished one.
#pragma once

// Installs the handler (once) and makes cleanup, which may be null, the one
// it runs.
void WatchInterrupts(void (*cleanup)());

// The handler runs the cleanup while holding this lock, and so waits while
// the program holds it: work that the cleanup must see whole (making or
// removing what it removes) goes between these two calls.
void HoldInterrupts();
void ReleaseInterrupts();

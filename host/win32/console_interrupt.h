// Ctrl+C, Ctrl+Break and closing the console: zqhost runs one cleanup of its
// own and ends with kExitInterrupted.
#pragma once

// Installs the handler (once) and makes cleanup the one it runs.
void WatchInterrupts(void (*cleanup)());

// The handler runs the cleanup while holding this lock, and so waits while
// the program holds it: work that the cleanup must see whole (making or
// removing what it removes) goes between these two calls.
void HoldInterrupts();
void ReleaseInterrupts();

// The console progress bar on stderr that the plug-in's progress messages
// drive, the same for the Windows window and the native progress record.
#pragma once

#include <cstdint>

// Before a run: nothing shown yet.
void ResetProgressBar();
// One progress message's wparam and lparam (kProgressRunning with a
// percentage, or kProgressDone).
void ShowProgress(uintptr_t wparam, intptr_t lparam);
// 1 once the end message has arrived.
int ProgressBarFinished();

// The console progress bar on stderr that the plug-in's progress messages
// drive, the same for the Windows window and the native progress record.
#pragma once

#include <cstdint>

// Before a run: nothing shown yet.
void ResetProgressBar();
// One progress message's wparam and lparam (kProgressRunning with a
// percentage, or kProgressDone).
void ShowProgress(uintptr_t wparam, intptr_t lparam);
// Ends the bar's line when the plug-in never reported its end.
void EndProgressBar();
// For every later run: 1 draws nothing (stderr is a log, or -q was given).
void HideProgressBar(int hidden);

// The console progress bar on stderr that the plug-in's progress messages
// drive, the same for the Windows window and the native progress record.
#pragma once

#include <cstdint>

// Before a run: nothing shown yet.
void ResetProgressBar();
// One progress message's wparam and lparam (kProgressRunning with a
// percentage, or kProgressDone).
void ShowProgress(uintptr_t wparam, intptr_t lparam);
// The plug-in's messages to come are of rows first_row … first_row + rows
// - 1 of an image `height` rows high (a band of it), and are shown as the
// whole image's share; its end message ends the bar only after the last
// band. ResetProgressBar makes the whole image one band again.
void SetProgressBand(int32_t first_row, int32_t rows, int32_t height);
// A band's percentage as the whole image's: 0 … 100.
int WholeImagePercent(int band_percent, int32_t first_row, int32_t rows, int32_t height);
// Ends the bar's line when the plug-in never reported its end.
void EndProgressBar();
// For every later run: 1 draws nothing (stderr is a log, or -q was given).
void HideProgressBar(int hidden);

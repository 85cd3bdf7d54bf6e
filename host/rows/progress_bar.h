// The console progress bar on stderr that the plug-in's progress messages
// drive, the same for the Windows window and the native progress record.
// One file at a time, the bar shows that file's run; with several files of a
// batch at once it shows the whole batch, and each finished file's lines are
// printed above it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Before a run on this thread: nothing shown yet.
void ResetProgressBar();
// One progress message's wparam and lparam (kProgressRunning with a
// percentage, or kProgressDone), for the run on the calling thread.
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
// Set before the runs start.
void HideProgressBar(int hidden);

// Several files at once, `files` in all: the bar counts the batch, each file
// in flight adding its share as its run goes on. Called before the files'
// threads start; EndBatchBar once they are done takes the bar away.
void BeginBatchBar(size_t files);
// A file finished on this thread (or was skipped): its share is whole, and
// its lines (each ending in a line break) are printed above the bar, whole,
// never between another file's. Also when the bar is hidden.
void FinishBatchFile(const std::string& lines);
void EndBatchBar();

#include "host/rows/progress_bar.h"

#include "include/zq_mesh.h"

#include <cstdio>
#include <cstring>

struct ProgressState {
    int shown_percent;  // -1 before the first message
    int finished;
    int hidden;         // the messages are followed, nothing is drawn
};

static ProgressState progress = {-1, 0, 0};

constexpr int kBarWidth = 40;

// Redraws the bar in place; a line break follows once the run is over.
static void DrawBar(int percent, int final)
{
    char bar[kBarWidth + 1];
    int filled = percent * kBarWidth / 100;  // 0..kBarWidth for 0..100
    memset(bar, '#', static_cast<size_t>(filled));
    memset(bar + filled, '.', static_cast<size_t>(kBarWidth - filled));
    bar[kBarWidth] = '\0';
    fprintf(stderr, "\r[%s] %3d%%%s", bar, percent, final ? "\n" : "");
    fflush(stderr);
}

static void ShowPercent(intptr_t value)
{
    if (progress.finished) return;
    int percent = value < 0 ? 0 : value > 100 ? 100 : static_cast<int>(value);
    if (percent == progress.shown_percent) return;
    progress.shown_percent = percent;
    if (!progress.hidden) DrawBar(percent, 0);
}

static void ShowFinished()
{
    if (progress.finished) return;
    progress.finished = 1;
    progress.shown_percent = 100;
    if (!progress.hidden) DrawBar(100, 1);
}

void HideProgressBar(int hidden) { progress.hidden = hidden; }

void ResetProgressBar()
{
    progress.shown_percent = -1;
    progress.finished = 0;
}

void ShowProgress(uintptr_t wparam, intptr_t lparam)
{
    if (wparam == kProgressRunning) ShowPercent(lparam);
    if (wparam == kProgressDone) ShowFinished();
}

void EndProgressBar()
{
    // A plug-in that never reported its end still leaves the console tidy.
    if (!progress.hidden && progress.shown_percent >= 0 && !progress.finished) fputc('\n', stderr);
}

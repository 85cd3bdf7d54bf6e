#include "host/rows/progress_bar.h"

#include "include/zq_mesh.h"

#include <cstdio>
#include <cstring>

struct ProgressState {
    int shown_percent;  // -1 before the first message
    int finished;
    int hidden;         // the messages are followed, nothing is drawn
    int32_t band_first;  // the band the messages are of; band_rows 0: the whole image
    int32_t band_rows;
    int32_t height;
};

static ProgressState progress = {-1, 0, 0, 0, 0, 0};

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
    progress.band_rows = 0;
}

void SetProgressBand(int32_t first_row, int32_t rows, int32_t height)
{
    progress.band_first = first_row;
    progress.band_rows = rows;
    progress.height = height;
}

int WholeImagePercent(int band_percent, int32_t first_row, int32_t rows, int32_t height)
{
    if (height < 1) return band_percent;
    // At most 100 × 2^31 for each term: within 64 bits.
    return static_cast<int>((int64_t{first_row} * 100 + int64_t{band_percent} * rows) / height);
}

void ShowProgress(uintptr_t wparam, intptr_t lparam)
{
    const int in_band = progress.band_rows > 0;
    const int last_band = !in_band || progress.band_first + progress.band_rows >= progress.height;
    if (wparam == kProgressRunning) {
        int percent = lparam < 0 ? 0 : lparam > 100 ? 100 : static_cast<int>(lparam);
        ShowPercent(in_band ? WholeImagePercent(percent, progress.band_first, progress.band_rows, progress.height)
                            : percent);
    }
    if (wparam == kProgressDone) {
        if (last_band) ShowFinished();
        else ShowPercent(WholeImagePercent(100, progress.band_first, progress.band_rows, progress.height));
    }
}

void EndProgressBar()
{
    // A plug-in that never reported its end still leaves the console tidy.
    if (!progress.hidden && progress.shown_percent >= 0 && !progress.finished) fputc('\n', stderr);
}

#include "host/rows/progress_bar.h"

#include "include/zq_mesh.h"

#include <cstdio>
#include <cstring>
#include <mutex>

// One run's bar, on the thread that runs it.
struct ProgressState {
    int shown_percent;  // -1 before the first message
    int finished;
    int32_t band_first;  // the band the messages are of; band_rows 0: the whole image
    int32_t band_rows;
    int32_t height;
};

static thread_local ProgressState progress = {-1, 0, 0, 0, 0};

// Written before the runs' threads start, read by them.
static int bar_hidden = 0;

// The batch's bar: the files' shares in percent, summed.
struct BatchBar {
    std::mutex lock;      // held while stderr is written, so lines stay whole
    int active;           // set before the files' threads start
    size_t files;
    uint64_t percent_sum;  // 0 … 100 × files
    int shown_percent;     // -1 before it is first drawn
    size_t finished;
    size_t drawn_length;   // of the bar's text on the line, 0 when none is there
};

static BatchBar batch;

// This thread's file's share so far, 0 … 100; it never goes back (a file of
// several pages restarts its runs' percentages).
static thread_local int file_share = 0;

constexpr int kBarWidth = 40;

static void FillBar(char (&bar)[kBarWidth + 1], int percent)
{
    int filled = percent * kBarWidth / 100;  // 0..kBarWidth for 0..100
    memset(bar, '#', static_cast<size_t>(filled));
    memset(bar + filled, '.', static_cast<size_t>(kBarWidth - filled));
    bar[kBarWidth] = '\0';
}

// Redraws the bar in place; a line break follows once the run is over.
static void DrawBar(int percent, int final)
{
    char bar[kBarWidth + 1];
    FillBar(bar, percent);
    fprintf(stderr, "\r[%s] %3d%%%s", bar, percent, final ? "\n" : "");
    fflush(stderr);
}

// With batch.lock held.
static void DrawBatchBar()
{
    char bar[kBarWidth + 1];
    FillBar(bar, batch.shown_percent);
    char text[128];
    int length = snprintf(text, sizeof text, "[%s] %3d%% %lu/%lu files", bar, batch.shown_percent,
                          static_cast<unsigned long>(batch.finished), static_cast<unsigned long>(batch.files));
    fprintf(stderr, "\r%s", text);
    fflush(stderr);
    batch.drawn_length = length > 0 ? static_cast<size_t>(length) : 0;
}

// With batch.lock held: the line is made blank, the cursor at its start.
static void EraseBatchBar()
{
    if (!batch.drawn_length) return;
    fprintf(stderr, "\r%*s\r", static_cast<int>(batch.drawn_length), "");
    batch.drawn_length = 0;
}

// With batch.lock held: this thread's file now has `share` percent; the bar
// is drawn when the batch's percentage changed, or always with `redraw`.
static void MoveFileShare(int share, int redraw)
{
    if (share > file_share) {
        batch.percent_sum += static_cast<uint64_t>(share - file_share);
        file_share = share;
    }
    int percent = static_cast<int>(batch.percent_sum / batch.files);  // 0..100
    if (percent == batch.shown_percent && !redraw) return;
    batch.shown_percent = percent;
    if (!bar_hidden) DrawBatchBar();
}

static void ShowPercent(intptr_t value)
{
    if (progress.finished) return;
    int percent = value < 0 ? 0 : value > 100 ? 100 : static_cast<int>(value);
    if (percent == progress.shown_percent) return;
    progress.shown_percent = percent;
    if (batch.active) {
        std::lock_guard<std::mutex> hold(batch.lock);
        MoveFileShare(percent, 0);
        return;
    }
    if (!bar_hidden) DrawBar(percent, 0);
}

static void ShowFinished()
{
    if (progress.finished) return;
    progress.finished = 1;
    progress.shown_percent = 100;
    if (!batch.active && !bar_hidden) DrawBar(100, 1);
}

void HideProgressBar(int hidden) { bar_hidden = hidden; }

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
    if (!batch.active && !bar_hidden && progress.shown_percent >= 0 && !progress.finished) fputc('\n', stderr);
}

void BeginBatchBar(size_t files)
{
    batch.active = 1;
    batch.files = files > 0 ? files : 1;
    batch.percent_sum = 0;
    batch.shown_percent = -1;
    batch.finished = 0;
    batch.drawn_length = 0;
}

void FinishBatchFile(const std::string& lines)
{
    std::lock_guard<std::mutex> hold(batch.lock);
    EraseBatchBar();
    fputs(lines.c_str(), stderr);
    ++batch.finished;
    // Drawn again below the lines, also when the percentage stays.
    MoveFileShare(100, 1);
    file_share = 0;
    fflush(stderr);
}

void EndBatchBar()
{
    std::lock_guard<std::mutex> hold(batch.lock);
    EraseBatchBar();
    fflush(stderr);
    batch.active = 0;
}

#include "host/apply/filter_run.h"

#include "host/apply/filter_bands.h"
#include "host/base/exit_codes.h"
#include "host/base/folders.h"
#include "host/base/report.h"
#include "host/patterns/pattern_files.h"
#include "host/platform/native_filter.h"
#include "host/platform/progress.h"
#include "host/platform/system_folders.h"
#include "host/rows/progress_bar.h"
#include "platform/platform.h"
#include "plugin/module.h"
#include "plugin/settings.h"

#include <cstdio>
#include <cstring>

std::mutex host_settings_lock;

// The plug-in cannot start for want of its pattern: which one, why, where it
// was looked for and, when it is the settings', which file named it.
static void ReportPatternRefused(const char* name, const char* refusal, const char* folder, int folder_length,
                                 const char* settings_dir)
{
    char settings[kPathSize + sizeof kSettingsFileName + 32] = "";
    if (settings_dir) snprintf(settings, sizeof settings, ", settings from %s%s", settings_dir, kSettingsFileName);
    ReportError("the filter could not start: pattern missing or unreadable: '%s'%s%s (looked for in %.*s%s).", name,
                refusal ? ": " : "", refusal ? refusal : "", folder_length, folder, settings);
}

// The plug-in's pattern folder, as the messages name it.
static void PluginPatternFolder(const char* plugin_path, char (&folder)[kPathSize])
{
    snprintf(folder, sizeof folder, "%.*s%s", static_cast<int>(FolderLengthOf(plugin_path)), plugin_path,
             kPatternFolder);
}

// The pattern FilterProc takes: the one the settings file names, in the
// plug-in's folder, as its loader reads it.
static void DescribeSettingsPattern(const char* settings_dir, const char* plugin_path,
                                    char (&name)[sizeof MeshSettings::pattern_name], PatternFacts* facts)
{
    std::lock_guard<std::mutex> hold(host_settings_lock);
    LoadSettings(settings_dir);
    snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof name - 1), mesh_settings.pattern_name);
    UsePluginFolder(plugin_path);
    DescribePatternInFolder(name, facts);
}

// FilterProc refuses to start only when its pattern cannot be had (or memory
// runs out); the pattern named in the settings file tells the user which
// file, and the plug-in's own loader why.
static void ReportFilterProcRefused(const char* settings_dir, const char* plugin_path)
{
    char name[sizeof MeshSettings::pattern_name];
    PatternFacts facts;
    DescribeSettingsPattern(settings_dir, plugin_path, name, &facts);
    char folder[kPathSize];
    PluginPatternFolder(plugin_path, folder);
    ReportPatternRefused(name, facts.refusal, folder, static_cast<int>(strlen(folder)), settings_dir);
}

static int RunNatively(ApplySession* session, RowFlow* flow, int32_t width, int32_t height)
{
    const FilterChoice& choice = session->choices.filter;
    const char* settings_dir = choice.from_settings ? session->settings_dir : nullptr;
    char folder[kPathSize];
    PluginPatternFolder(session->plugin.path, folder);
    int folder_length = static_cast<int>(strlen(folder));
    if (choice.is_path) {
        snprintf(folder, sizeof folder, "%s", choice.pattern);
        folder_length = static_cast<int>(FolderLengthOf(choice.pattern));
    }
    // A name with a folder part, or of dots alone, would lead out of the
    // pattern folder (the native run takes a text with '/' for a path): as
    // FilterProc does, it is a missing pattern.
    if (!choice.is_path && !IsPlainFileName(choice.pattern)) {
        PatternFacts facts;
        {
            std::lock_guard<std::mutex> hold(host_settings_lock);
            UsePluginFolder(session->plugin.path);
            DescribePatternInFolder(choice.pattern, &facts);
        }
        session->filter_refused = 1;
        ReportPatternRefused(choice.name, facts.refusal, folder, folder_length, settings_dir);
        return kExitFilterFailed;
    }
    NativeFilterJob job = {width, height, choice.pattern, choice.fill.red, choice.fill.green, choice.fill.blue};
    const char* reason = nullptr;
    switch (RunNativeFilter(session->native_filter, job, flow, &reason)) {
    case kNativeFilterDone:
    case kNativeFilterStopped:
        break;
    case kNativeFilterNoPattern:
        session->filter_refused = 1;
        ReportPatternRefused(choice.name, reason, folder, folder_length, settings_dir);
        return kExitFilterFailed;
    case kNativeFilterRefused:
        ReportError("the filter could not start: %s.", reason);
        return kExitFilterFailed;
    }
    EndProgressBar();
    return kExitOk;
}

// The rows of one band of FilterProc's: of an image no taller than half of
// what a band of a one-row pattern holds, any band holds it whole (a band is
// at least the pattern's height and at least that limit less the pattern's
// height), so its pattern need not be looked at. Else the pattern's height,
// read as the plug-in reads it; 0 (one band) when it cannot be.
static int32_t BandRowsOfRun(const char* settings_dir, const char* plugin_path, int32_t width, int32_t height)
{
    if (height <= BandRowsFor(width, 1, kBandPixelBytes, kBandRowsMost) / 2) return 0;
    char name[sizeof MeshSettings::pattern_name];
    PatternFacts facts;
    DescribeSettingsPattern(settings_dir, plugin_path, name, &facts);
    return facts.readable ? BandRowsFor(width, facts.height, kBandPixelBytes, kBandRowsMost) : 0;
}

struct BandedRun {
    RowFlow* flow;
    int32_t height;
};

// A band after one whose rows failed or came back short is not run: the run
// ends there, and the flow tells why.
static int BeginBand(void* context, int32_t first_row, int32_t rows)
{
    auto* run = static_cast<BandedRun*>(context);
    if (run->flow->failure != kFlowOk || run->flow->rows_written != first_row) return 0;
    SetProgressBand(first_row, rows, run->height);
    return 1;
}

static int RunInBands(ApplySession* session, RowFlow* flow, int32_t width, int32_t height)
{
    void* window = CreateProgressWindow();
    if (!window) return kExitFailure;
    BandedRun banded = {flow, height};
    FilterBands bands = {session->filter, window, session->settings_dir, width, height,
                         BandRowsOfRun(session->settings_dir, session->plugin.path, width, height),
                         ReadImageRow, WriteImageRow, BeginBand, &banded};
    BindRowFlow(flow);
    int ran = RunFilterInBands(bands);
    BindRowFlow(nullptr);
    DestroyProgressWindow(window);
    session->filter_refused = !ran;
    if (!ran) {
        ReportFilterProcRefused(session->settings_dir, session->plugin.path);
        return kExitFilterFailed;
    }
    EndProgressBar();
    return kExitOk;
}

int RunFilterOverRows(ApplySession* session, RowFlow* flow, int32_t width, int32_t height)
{
    return session->native_filter ? RunNatively(session, flow, width, height)
                                  : RunInBands(session, flow, width, height);
}

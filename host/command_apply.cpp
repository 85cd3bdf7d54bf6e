// zqhost apply: an image file through the filter into another image file.
#include "host/apply.h"
#include "host/exit_codes.h"
#include "host/folders.h"
#include "host/progress.h"
#include "host/report.h"
#include "host/row_callbacks.h"
#include "plugin/settings.h"

#include <cstdio>
#include <cstring>

int BeginApplySession(const char* plugin_given, const char* settings_given, ApplySession* session)
{
    memset(session, 0, sizeof *session);
    char plugin_path[kPathSize];
    if (!ResolvePluginPath(plugin_given, plugin_path)) return kExitPluginMissing;
    if (!LoadHostPlugin(plugin_path, &session->plugin)) return kExitPluginMissing;
    session->filter = reinterpret_cast<FilterProcProc>(FindPluginExport(session->plugin, "FilterProc"));
    if (!session->filter) return kExitExportMissing;
    if (!ResolveSettingsDir(settings_given, 0, session->settings_dir)) return kExitSettings;
    session->desktop_start = BeginDesktopStart();
    if (!StartImaging(&session->factory)) return kExitFailure;
    session->imaging_started = 1;
    return kExitOk;
}

void EndApplySession(ApplySession* session)
{
    EndDesktopStart(session->desktop_start);
    session->desktop_start = nullptr;
    if (session->imaging_started) StopImaging(session->factory);
    session->imaging_started = 0;
    UnloadHostPlugin(&session->plugin);
}

// Everything one image file holds, so that every way out releases it alike.
struct ApplyRun {
    OutputFile output;
    HostImage image;
    HWND progress_window;
};

static void EndApplyRun(ApplyRun* run)
{
    BindRowImage(nullptr);
    DestroyProgressWindow(run->progress_window);
    FreeHostImage(&run->image);
    AbandonOutputFile(&run->output);
}

// The plug-in refuses to start only when its pattern cannot be had (or memory
// runs out); the pattern named in the settings file tells the user which file.
static void ReportFilterFailure(const char* settings_dir, const char* plugin_path)
{
    LoadSettings(settings_dir);
    const char* name = mesh_settings.pattern_name;
    int name_length = static_cast<int>(strnlen(name, sizeof mesh_settings.pattern_name - 1));
    int folder_length = static_cast<int>(FolderLengthOf(plugin_path));
    ReportError("the filter could not start: pattern missing or unreadable: '%.*s' (looked for in "
                "%.*s%s, settings from %s%s).",
                name_length, name, folder_length, plugin_path, kPatternFolder, settings_dir, kSettingsFileName);
}

static int RunFilter(ApplySession* session, ApplyRun* run)
{
    EndDesktopStart(session->desktop_start);
    session->desktop_start = nullptr;
    run->progress_window = CreateProgressWindow();
    if (!run->progress_window) return kExitFailure;
    BindRowImage(&run->image);
    FilterImageInfo info = {run->image.width, run->image.height};
    RowProc write_cell = WriteImageRow;
    RowProc read_cell = ReadImageRow;
    int ran = session->filter(run->progress_window, &info, &write_cell, &read_cell, session->settings_dir);
    BindRowImage(nullptr);
    if (!ran) {
        ReportFilterFailure(session->settings_dir, session->plugin.path);
        return kExitFilterFailed;
    }
    // A plug-in that never reported its end still leaves the console tidy.
    if (!ProgressFinished()) fputc('\n', stderr);
    return kExitOk;
}

static int ApplySteps(ApplySession* session, const char* input, const char* output, ApplyRun* run)
{
    // The output is checked first: a bad name or folder costs no work.
    if (!BeginOutputFile(output, &run->output)) return kExitOutputImage;
    if (!ReadImageFile(session->factory, input, &run->image)) return kExitInputImage;
    int status = RunFilter(session, run);
    if (status != kExitOk) return status;
    if (!FinishOutputFile(session->factory, run->image, &run->output)) return kExitOutputImage;
    return kExitOk;
}

int ApplyImageFile(ApplySession* session, const char* input, const char* output)
{
    ApplyRun run;
    memset(&run, 0, sizeof run);
    int status = ApplySteps(session, input, output, &run);
    EndApplyRun(&run);
    return status;
}

// zqhost apply: an image file through the filter into another image file.
#include "host/commands.h"
#include "host/exit_codes.h"
#include "host/folders.h"
#include "host/image.h"
#include "host/plugin_loader.h"
#include "host/progress.h"
#include "host/report.h"
#include "host/row_callbacks.h"
#include "plugin/settings.h"

#include <cstdio>
#include <cstring>

// Everything one apply run holds, so that every way out releases it alike.
struct ApplyRun {
    OutputFile output;
    char settings_dir[kPathSize];
    HostPlugin plugin;
    IWICImagingFactory* factory;
    int imaging_started;
    HostImage image;
    HANDLE desktop_start;
    HWND progress_window;
};

static void EndApplyRun(ApplyRun* run)
{
    BindRowImage(nullptr);
    EndDesktopStart(run->desktop_start);
    DestroyProgressWindow(run->progress_window);
    FreeHostImage(&run->image);
    if (run->imaging_started) StopImaging(run->factory);
    UnloadHostPlugin(&run->plugin);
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
                "%.*szq_mesh\\, settings from %s%s).",
                name_length, name, folder_length, plugin_path, settings_dir, kSettingsFileName);
}

static int RunFilter(ApplyRun* run, FilterProcProc filter)
{
    EndDesktopStart(run->desktop_start);
    run->desktop_start = nullptr;
    run->progress_window = CreateProgressWindow();
    if (!run->progress_window) return kExitFailure;
    BindRowImage(&run->image);
    FilterImageInfo info = {run->image.width, run->image.height};
    RowProc write_cell = WriteImageRow;
    RowProc read_cell = ReadImageRow;
    int ran = filter(run->progress_window, &info, &write_cell, &read_cell, run->settings_dir);
    BindRowImage(nullptr);
    if (!ran) {
        ReportFilterFailure(run->settings_dir, run->plugin.path);
        return kExitFilterFailed;
    }
    // A plug-in that never reported its end still leaves the console tidy.
    if (!ProgressFinished()) fputc('\n', stderr);
    return kExitOk;
}

static int ApplySteps(const HostCommandLine& line, ApplyRun* run)
{
    // The output is checked first: a bad name or folder costs no work.
    if (!BeginOutputFile(line.output, &run->output)) return kExitOutputImage;
    char plugin_path[kPathSize];
    if (!ResolvePluginPath(line.plugin, plugin_path)) return kExitPluginMissing;
    if (!LoadHostPlugin(plugin_path, &run->plugin)) return kExitPluginMissing;
    auto filter = reinterpret_cast<FilterProcProc>(FindPluginExport(run->plugin, "FilterProc"));
    if (!filter) return kExitExportMissing;
    if (!ResolveSettingsDir(line.settings, 0, run->settings_dir)) return kExitSettings;
    run->desktop_start = BeginDesktopStart();
    if (!StartImaging(&run->factory)) return kExitFailure;
    run->imaging_started = 1;
    if (!ReadImageFile(run->factory, line.input, &run->image)) return kExitInputImage;
    int status = RunFilter(run, filter);
    if (status != kExitOk) return status;
    if (!FinishOutputFile(run->factory, run->image, &run->output)) return kExitOutputImage;
    return kExitOk;
}

int RunApply(const HostCommandLine& line)
{
    ApplyRun run;
    memset(&run, 0, sizeof run);
    int status = ApplySteps(line, &run);
    EndApplyRun(&run);
    return status;
}

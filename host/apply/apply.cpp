// zqhost apply: an image file through the filter into another image file.
#include "host/apply/apply.h"

#include "host/base/exit_codes.h"
#include "host/base/folders.h"
#include "host/base/report.h"
#include "host/codecs/image_formats.h"
#include "host/platform/output_file.h"
#include "host/platform/progress.h"
#include "host/platform/system_folders.h"
#include "host/rows/progress_bar.h"
#include "host/rows/row_callbacks.h"
#include "host/rows/row_sink.h"
#include "plugin/module.h"
#include "plugin/settings.h"

#include <cstdio>
#include <cstring>

int BeginApplySession(const char* plugin_given, const char* settings_given, int threads,
                      ApplySession* session)
{
    memset(session, 0, sizeof *session);
    session->threads = threads;
    char plugin_path[kPathSize];
    if (!ResolvePluginPath(plugin_given, plugin_path)) return kExitPluginMissing;
    if (!LoadHostPlugin(plugin_path, &session->plugin)) return kExitPluginMissing;
    session->filter = reinterpret_cast<FilterProcProc>(FindPluginExport(session->plugin, "FilterProc"));
    if (!session->filter) return kExitExportMissing;
    if (!ResolveSettingsDir(settings_given, 0, session->settings_dir)) return kExitSettings;
    session->desktop_start = BeginDesktopStart();
    return kExitOk;
}

void EndApplySession(ApplySession* session)
{
    EndDesktopStart(session->desktop_start);
    session->desktop_start = nullptr;
    UnloadHostPlugin(&session->plugin);
}

// Everything one image file holds, so that every way out releases it alike.
struct ApplyRun {
    OutputFile output;
    InputImage source;
    RowSink sink;
    RowFlow flow;
    void* progress_window;
};

static void EndApplyRun(ApplyRun* run)
{
    BindRowFlow(nullptr);
    DestroyProgressWindow(run->progress_window);
    EndRowFlow(&run->flow);
    // The writer lets go of the temporary file before it is removed.
    EndRowSink(&run->sink);
    CloseInputImage(&run->source);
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
    ResetProgressBar();
    run->progress_window = CreateProgressWindow();
    if (!run->progress_window) return kExitFailure;
    BindRowFlow(&run->flow);
    FilterImageInfo info = {run->source.header.width, run->source.header.height};
    RowProc write_cell = WriteImageRow;
    RowProc read_cell = ReadImageRow;
    int ran = session->filter(run->progress_window, &info, &write_cell, &read_cell, session->settings_dir);
    BindRowFlow(nullptr);
    session->filter_refused = !ran;
    if (!ran) {
        ReportFilterFailure(session->settings_dir, session->plugin.path);
        return kExitFilterFailed;
    }
    // A plug-in that never reported its end still leaves the console tidy.
    if (!ProgressBarFinished()) fputc('\n', stderr);
    return kExitOk;
}

// What became of the rows: each failure is told in the words of the file it
// concerns.
static int CheckRowFlow(const ApplyRun& run, const char* input, const char* output)
{
    switch (run.flow.failure) {
    case kFlowOk:
        break;
    case kFlowInput:
        ReportError("cannot read the input image '%s': %s.", input, run.flow.why);
        return kExitInputImage;
    case kFlowOutput:
        ReportError("cannot write the output image '%s': %s.", output, run.flow.why);
        return kExitOutputImage;
    case kFlowFilter:
        ReportError("the filter run went wrong: %s.", run.flow.why);
        return kExitFilterFailed;
    }
    if (run.flow.rows_written != run.source.header.height) {
        ReportError("the filter run went wrong: it handed back %d of the %d rows.",
                    run.flow.rows_written, run.source.header.height);
        return kExitFilterFailed;
    }
    return kExitOk;
}

static int ApplySteps(ApplySession* session, const char* input, const char* output, ApplyRun* run)
{
    char why[kReasonSize] = "";
    // The output is checked first: a bad name or folder costs no work.
    const ImageFormat format = FormatOfFileName(output);
    if (format == kFormatNone) {
        char extensions[kFormatListSize];
        ListFormats(kListWrittenExtensions, extensions);
        ReportError("cannot write the output image '%s': use a name ending in %s.", output, extensions);
        return kExitOutputImage;
    }
    if (!BeginOutputFile(output, &run->output, why)) {
        ReportError("cannot write the output image '%s': %s.", output, why);
        return kExitOutputImage;
    }
    if (!OpenInputImage(input, &run->source, why)) {
        ReportError("cannot read the input image '%s': %s.", input, why);
        return kExitInputImage;
    }
    ImageWriteSettings settings = {session->threads};
    if (!BeginRowSink(format, run->source.header, settings, &run->output, &run->sink, why)) {
        ReportError("cannot write the output image '%s': %s.", run->output.final_path, why);
        return kExitOutputImage;
    }
    if (!BeginRowFlow(&run->source, &run->sink, &run->flow)) {
        ReportError("not enough memory for a row of %d pixels.", run->source.header.width);
        return kExitFailure;
    }
    int status = RunFilter(session, run);
    if (status == kExitOk) status = CheckRowFlow(*run, input, run->output.final_path);
    if (status != kExitOk) return status;
    if (!FinishRowSink(&run->sink, why)) {
        ReportError("cannot write the output image '%s': %s.", run->output.final_path, why);
        return kExitOutputImage;
    }
    EndRowSink(&run->sink);
    // The input may be the file the output replaces: it is let go first.
    CloseInputImage(&run->source);
    if (!CommitOutputFile(&run->output, why)) {
        ReportError("cannot write the output image '%s': %s.", run->output.final_path, why);
        return kExitOutputImage;
    }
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

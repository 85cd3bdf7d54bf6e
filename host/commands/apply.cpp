// zqhost apply: image files through the filter, all in one process with one
// load of the plug-in, each file's failure its own.
#include "host/apply/apply.h"
#include "host/apply/batch_plan.h"
#include "host/apply/run_settings.h"
#include "host/base/exit_codes.h"
#include "host/base/folders.h"
#include "host/base/printable_text.h"
#include "host/base/report.h"
#include "host/cli/settings_options.h"
#include "host/commands/commands.h"
#include "host/patterns/pattern_files.h"
#include "host/platform/batch_files.h"
#include "host/platform/interrupts.h"
#include "host/platform/machine.h"
#include "host/platform/system_folders.h"
#include "plugin/settings.h"

#include <cstdio>
#include <string>
#include <vector>

// Everything a run of apply holds, released in EndApplyBatch (the session
// and the run's settings folder end as nothing when they never began).
struct ApplyBatch {
    std::vector<BatchJob> jobs;
    char settings_dir[kPathSize];  // the folder the plug-in reads its settings from
    ApplySession session;
};

static int StatusOfPlan(PlanResult result)
{
    switch (result) {
    case kPlanOk: return kExitOk;
    case kPlanBadWildcard: return kExitUsage;
    case kPlanNoInput: return kExitInputImage;
    case kPlanRefused: return kExitOutputImage;
    }
    return kExitFailure;
}

static int PlanJobs(const HostCommandLine& line, ApplyBatch* batch)
{
    std::vector<std::string> inputs;
    PlanResult result = ExpandInputs(line.files, line.file_count, ListFolderFiles, &inputs);
    if (result != kPlanOk) return StatusOfPlan(result);
    if (line.out_dir)
        return StatusOfPlan(PlanOutputs(inputs, line.out_dir, line.format, AbsolutePathOf, &batch->jobs));
    if (inputs.size() > 1) {
        ReportError("'%s' matches %lu files; several inputs need --out-dir DIR for their outputs.", line.files[0],
                    static_cast<unsigned long>(inputs.size()));
        return kExitUsage;
    }
    // One input and its output: the output may be the input itself, which
    // it replaces only once complete.
    batch->jobs.push_back({inputs[0], line.output});
    return kExitOk;
}

// The user's settings folder, or with --pattern or --color one of the run's
// own holding the user's settings with those set.
static int PrepareSettings(const HostCommandLine& line, ApplyBatch* batch)
{
    if (!ResolveSettingsDir(line.settings, 0, batch->settings_dir)) return kExitSettings;
    if (!ChangesSettings(line)) return kExitOk;
    if (line.pattern) {
        char plugin_path[kPathSize];
        if (!ResolvePluginPath(line.plugin, plugin_path)) return kExitPluginMissing;
        UsePluginFolder(plugin_path);
        if (!CheckPatternInFolder(line.pattern, ".")) return kExitUsage;
    }
    LoadSettings(batch->settings_dir);
    SetSettingsFromLine(line);
    if (!BeginRunSettings(batch->settings_dir)) return kExitSettings;
    return kExitOk;
}

static void PrintSummary(size_t written, size_t failed, size_t not_started)
{
    fprintf(stderr, "%lu written, %lu failed", static_cast<unsigned long>(written), static_cast<unsigned long>(failed));
    if (not_started > 0) fprintf(stderr, ", %lu not started", static_cast<unsigned long>(not_started));
    fputc('\n', stderr);
}

// Gives the status of the first file that failed, or kExitOk.
static int RunJobs(const HostCommandLine& line, ApplyBatch* batch)
{
    size_t total = batch->jobs.size();
    // With --out-dir each file gets a line and the run a summary.
    const int numbered = line.out_dir != nullptr;
    size_t written = 0;
    size_t failed = 0;
    int first_failure = kExitOk;
    for (size_t i = 0; i < total; ++i) {
        const BatchJob& job = batch->jobs[i];
        if (numbered) {
            fprintf(stderr, "[%lu/%lu] %s -> %s\n", static_cast<unsigned long>(i + 1),
                    static_cast<unsigned long>(total), PrintableText(job.input.c_str()).c_str(),
                    PrintableText(job.output.c_str()).c_str());
            fflush(stderr);
        }
        int status = ApplyImageFile(&batch->session, job.input.c_str(), job.output.c_str());
        if (status == kExitOk) {
            ++written;
            continue;
        }
        ++failed;
        if (first_failure == kExitOk) first_failure = status;
        // The filter refuses to start for want of its pattern, which every
        // file after this one would meet alike. (A run that went wrong once
        // started fails with the same status, but only that file.)
        if (status == kExitFilterFailed && batch->session.filter_refused && i + 1 < total) {
            ReportError("the batch stops here: the filter cannot start with these settings.");
            break;
        }
        if (line.stop_on_error) break;
    }
    if (numbered) PrintSummary(written, failed, total - written - failed);
    return first_failure;
}

static int ApplyBatchSteps(const HostCommandLine& line, ApplyBatch* batch)
{
    int status = PlanJobs(line, batch);
    if (status == kExitOk) status = PrepareSettings(line, batch);
    if (status == kExitOk && line.out_dir && !EnsureFolder(line.out_dir, "output folder", 0)) status = kExitOutputImage;
    if (status != kExitOk) return status;
    ApplyChoices choices = {};
    choices.writing.threads = line.threads;
    choices.writing.jpeg_quality = line.jpeg_quality;
    choices.writing.subsampling = line.subsampling;
    choices.writing.compression = line.compression;
    choices.keep_orientation = line.keep_orientation;
    choices.page = line.page;
    // By default a reader may hold a quarter of the machine's memory.
    choices.reading.max_memory = line.max_memory_mib ? uint64_t{static_cast<uint32_t>(line.max_memory_mib)} << 20
                                                     : MachineMemoryBytes() / 4;
    choices.reading.strict = line.strict;
    choices.reading.upright = !line.keep_orientation;
    status = BeginApplySession(line.plugin, batch->settings_dir, choices, &batch->session);
    if (status != kExitOk) return status;
    return RunJobs(line, batch);
}

static void EndApplyBatch(ApplyBatch* batch)
{
    EndApplySession(&batch->session);
    EndRunSettings();
}

int RunApply(const HostCommandLine& line)
{
    WatchInterrupts(nullptr);
    ApplyBatch batch{};
    int status = ApplyBatchSteps(line, &batch);
    EndApplyBatch(&batch);
    return status;
}

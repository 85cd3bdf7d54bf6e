// zqhost apply: image files through the filter, all in one process with one
// load of the plug-in, each file's failure its own.
#include "host/apply/apply.h"
#include "host/apply/batch_plan.h"
#include "host/apply/job_threads.h"
#include "host/apply/run_settings.h"
#include "host/apply/shard.h"
#include "host/base/exit_codes.h"
#include "host/base/folders.h"
#include "host/base/path_text.h"
#include "host/base/printable_text.h"
#include "host/base/report.h"
#include "host/cli/settings_options.h"
#include "host/commands/commands.h"
#include "host/patterns/pattern_choice.h"
#include "host/platform/batch_files.h"
#include "host/platform/file_facts.h"
#include "host/platform/interrupts.h"
#include "host/platform/machine.h"
#include "host/platform/native_filter.h"
#include "host/platform/progress.h"
#include "host/platform/system_folders.h"
#include "host/platform/terminal.h"
#include "host/rows/progress_bar.h"
#include "pattern/dib.h"
#include "platform/platform.h"
#include "plugin/settings.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// Everything a run of apply holds, released in EndApplyBatch (the session
// and the run's settings folder end as nothing when they never began).
struct ApplyBatch {
    std::vector<BatchJob> jobs;
    size_t planned;  // the jobs of the whole batch, of which --shard keeps a part
    char settings_dir[kPathSize];  // the folder the plug-in reads its settings from
    char plugin_path[kPathSize];   // the plug-in loaded: the run folder's for a pattern from elsewhere
    FilterChoice filter;           // natively: the pattern and colour the plug-in is handed
    ApplySession session;
    WorkPool* pool;                // the writers' workers for files at once; null for one at a time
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
    InputSearch search = {line.recursive, line.out_dir ? line.out_dir : "", ListFolder, IsFolderPath, AbsolutePathOf};
    std::vector<BatchInput> inputs;
    PlanResult result = ExpandInputs(line.files, line.file_count, search, &inputs);
    if (result != kPlanOk) return StatusOfPlan(result);
    if (line.out_dir) {
        // The refusals hold over the whole batch, so that every shard refuses alike.
        result = PlanOutputs(inputs, line.out_dir, line.format, AbsolutePathOf, &batch->jobs);
        batch->planned = batch->jobs.size();
        KeepShard({line.shard_index, line.shard_count}, &batch->jobs);
        if (result == kPlanOk && line.shard_count && batch->jobs.empty() && !line.quiet)
            ReportNote("shard %d/%d has no file: the batch has %lu, fewer than its %d parts.",
                       static_cast<int>(line.shard_index), static_cast<int>(line.shard_count),
                       static_cast<unsigned long>(batch->planned), static_cast<int>(line.shard_count));
        return StatusOfPlan(result);
    }
    if (inputs.size() > 1) {
        ReportError("'%s' matches %lu files; several inputs need --out-dir DIR for their outputs.", line.files[0],
                    static_cast<unsigned long>(inputs.size()));
        return kExitUsage;
    }
    // One input and its output: the output may be the input itself, which
    // it replaces only once complete.
    batch->jobs.push_back({inputs[0].path, line.output});
    return kExitOk;
}

// The pattern the run uses: --pattern's, else the settings', found where
// the plug-in would look or in the user's own folder. A pattern from outside
// the plug-in's folder is checked here as the plug-in will load it, so that
// an unreadable file costs no work.
static int ChoosePattern(const HostCommandLine& line, PatternChoice* choice)
{
    if (line.pattern) {
        if (FindPattern(line.pattern, choice)) return kExitOk;
        ReportPatternNotFound(line.pattern, ".");
        return kExitUsage;
    }
    char name[kPatternSlotSize] = {};
    memcpy(name, mesh_settings.pattern_name, strnlen(mesh_settings.pattern_name, sizeof name - 1));
    // Not found anywhere: the plug-in says so when it does not start.
    LocatePatternName(name, choice);
    return kExitOk;
}

static int CheckPatternReadable(const PatternChoice& choice)
{
    if (!choice.source[0]) return kExitOk;
    const char* why = nullptr;
    PackedDib* pattern = LoadPackedDibTellingWhy(choice.source, &why);
    if (pattern) {
        FreeBlock(pattern);
        return kExitOk;
    }
    ReportError("the filter could not start: the pattern '%s' is unreadable: %s.", choice.source, why);
    return kExitFilterFailed;
}

// The pattern and the colour handed to the plug-in's native interface: the
// command line's over the settings' (loaded into mesh_settings). The run
// reads no settings of its own, so none are written.
static void ChooseNativeFilter(const HostCommandLine& line, const PatternChoice& choice, FilterChoice* filter)
{
    SetSettingsFromLine(line, line.pattern ? choice.name : nullptr);
    filter->is_path = choice.source[0] != '\0';
    BuildPath(filter->pattern, filter->is_path ? choice.source : choice.name, "");
    // A path given is called by that path, a name by its name.
    const int given_as_path = line.pattern && FileNameOf(line.pattern) != line.pattern;
    BuildPath(filter->name, given_as_path ? choice.source : choice.name, "");
    filter->from_settings = !line.pattern;
    filter->needs_native = ChangesSettings(line) || filter->is_path;
    // Only the low byte of each component is painted, as FilterProc does.
    filter->fill = FillColour{static_cast<uint8_t>(mesh_settings.blue), static_cast<uint8_t>(mesh_settings.green),
                              static_cast<uint8_t>(mesh_settings.red)};
}

// The user's settings folder, or with --pattern or --color one of the run's
// own holding the user's settings with those set; with a pattern from
// outside the plug-in's folder that folder also holds the plug-in and the
// pattern. Natively, where the plug-in is handed the pattern and the colour,
// they are noted for the run instead. A dry run checks the pattern and makes
// nothing.
static int PrepareSettings(const HostCommandLine& line, ApplyBatch* batch)
{
    int found = line.dry_run ? LookUpSettingsDir(line.settings, batch->settings_dir)
                             : ResolveSettingsDir(line.settings, 0, batch->settings_dir);
    if (!found) return kExitSettings;
    if (!ResolvePluginPath(line.plugin, batch->plugin_path)) return kExitPluginMissing;
    UsePluginFolder(batch->plugin_path);
    LoadSettings(batch->settings_dir);
    PatternChoice choice = {};
    int status = ChoosePattern(line, &choice);
    if (status == kExitOk) status = CheckPatternReadable(choice);
    if (status != kExitOk || line.dry_run) return status;
    if (HostHasNativeFilter()) {
        ChooseNativeFilter(line, choice, &batch->filter);
        return kExitOk;
    }
    if (!ChangesSettings(line) && !choice.source[0]) return kExitOk;
    SetSettingsFromLine(line, line.pattern || choice.source[0] ? choice.name : nullptr);
    if (!BeginRunSettings(batch->settings_dir)) return kExitSettings;
    if (choice.source[0]) {
        // Said as loading it would say it, before a link to nothing is made.
        if (!PathExists(batch->plugin_path)) {
            ReportError("plug-in not found: '%s'.", batch->plugin_path);
            return kExitPluginMissing;
        }
        if (!PlacePatternInRun(batch->plugin_path, choice.source, choice.name, batch->plugin_path)) return kExitFailure;
    }
    return kExitOk;
}

// What stderr gets for each file: the bar where a person watches, a line
// per finished file where it goes into a log (after the error of one that
// failed), or with -q nothing but errors and the summary.
enum FileReports { kReportBar, kReportLines, kReportQuiet };

static FileReports ReportsFor(const HostCommandLine& line)
{
    if (line.quiet) return kReportQuiet;
    return line.progress_bar || StandardErrorIsTerminal() ? kReportBar : kReportLines;
}

struct BatchCounts {
    size_t written;
    size_t failed;
    size_t skipped;
};

static void PrintSummary(const BatchCounts& counts, size_t total)
{
    fprintf(stderr, "%lu written, %lu failed", static_cast<unsigned long>(counts.written),
            static_cast<unsigned long>(counts.failed));
    if (counts.skipped > 0) fprintf(stderr, ", %lu skipped", static_cast<unsigned long>(counts.skipped));
    size_t not_started = total - counts.written - counts.failed - counts.skipped;
    if (not_started > 0) fprintf(stderr, ", %lu not started", static_cast<unsigned long>(not_started));
    fputc('\n', stderr);
}

// "[k/N] in -> out" and what followed, with its line break.
static std::string JobLine(size_t index, size_t total, const BatchJob& job, const char* outcome)
{
    char count[48];
    snprintf(count, sizeof count, "[%lu/%lu] ", static_cast<unsigned long>(index + 1),
             static_cast<unsigned long>(total));
    return count + PrintableText(job.input.c_str()) + " -> " + PrintableText(job.output.c_str()) +
           (outcome ? ": " : "") + (outcome ? outcome : "") + "\n";
}

// The same on the stream given.
static void PrintJobLine(FILE* to, size_t index, size_t total, const BatchJob& job, const char* outcome)
{
    fputs(JobLine(index, total, job, outcome).c_str(), to);
    fflush(to);
}

// An output that would be skipped with -n: a file (or anything) of its name.
static int OutputExists(const BatchJob& job)
{
    return !IsStandardStream(job.output.c_str()) && PathExists(job.output.c_str());
}

// --dry-run: each job and what would become of its output, on stdout.
static int PrintPlan(const HostCommandLine& line, const ApplyBatch& batch)
{
    size_t total = batch.jobs.size();
    size_t replaced = 0;
    size_t skipped = 0;
    for (size_t i = 0; i < total; ++i) {
        const BatchJob& job = batch.jobs[i];
        const char* outcome = "new";
        if (IsStandardStream(job.output.c_str())) {
            outcome = "standard output";
        } else if (OutputExists(job)) {
            outcome = line.no_clobber ? "skipped: exists" : "replaced";
            ++(line.no_clobber ? skipped : replaced);
        }
        PrintJobLine(stdout, i, total, job, outcome);
    }
    printf("dry run: %lu file%s", static_cast<unsigned long>(total), total == 1 ? "" : "s");
    if (line.shard_count)
        printf(" (shard %d/%d of %lu)", static_cast<int>(line.shard_index), static_cast<int>(line.shard_count),
               static_cast<unsigned long>(batch.planned));
    printf(", %lu new, %lu replaced, %lu skipped; nothing was written.\n",
           static_cast<unsigned long>(total - replaced - skipped), static_cast<unsigned long>(replaced),
           static_cast<unsigned long>(skipped));
    return kExitOk;
}

// The folder of an output below DIR, made when the tree has it first.
static int EnsureOutputFolder(const BatchJob& job)
{
    std::string folder = job.output.substr(0, static_cast<size_t>(FileNameOf(job.output.c_str()) - job.output.c_str()));
    return folder.empty() || EnsureFolder(folder.c_str(), "output folder", 0) ? kExitOk : kExitOutputImage;
}

static const char kBatchStops[] = "the batch stops here: the filter cannot start with these settings.";

// One file after another: each file's line, bar and messages as they come.
// Gives the status of the first file that failed, or kExitOk.
static int RunJobsInTurn(const HostCommandLine& line, ApplyBatch* batch, FileReports reports)
{
    const size_t total = batch->jobs.size();
    HideProgressBar(reports != kReportBar);
    BatchCounts counts = {};
    int first_failure = kExitOk;
    for (size_t i = 0; i < total; ++i) {
        const BatchJob& job = batch->jobs[i];
        if (line.no_clobber && OutputExists(job)) {
            ++counts.skipped;
            if (reports != kReportQuiet) PrintJobLine(stderr, i, total, job, "skipped: exists");
            continue;
        }
        // With --out-dir the bar has the file's line above it.
        if (reports == kReportBar && line.out_dir) PrintJobLine(stderr, i, total, job, nullptr);
        int status = line.recursive ? EnsureOutputFolder(job) : kExitOk;
        if (status == kExitOk) status = ApplyImageFile(&batch->session, job.input.c_str(), job.output.c_str());
        if (status == kExitOk) {
            ++counts.written;
            if (reports == kReportLines) PrintJobLine(stderr, i, total, job, nullptr);
            continue;
        }
        ++counts.failed;
        if (reports == kReportLines) PrintJobLine(stderr, i, total, job, "failed");
        if (first_failure == kExitOk) first_failure = status;
        // The filter refuses to start for want of its pattern, which every
        // file after this one would meet alike. (A run that went wrong once
        // started fails with the same status, but only that file.)
        if (status == kExitFilterFailed && batch->session.filter_refused && i + 1 < total) {
            ReportError("%s", kBatchStops);
            break;
        }
        if (line.stop_on_error) break;
    }
    // With --out-dir the run ends with its summary.
    if (line.out_dir) PrintSummary(counts, total);
    return first_failure;
}

// Several files at once: each thread has its copy of the session, and what
// the files print is kept until each is done.
struct FilesAtOnce {
    const HostCommandLine* line;
    ApplyBatch* batch;
    FileReports reports;
    std::vector<ApplySession> sessions;  // one per thread
    std::mutex lock;                     // over what follows
    std::vector<int> statuses;           // each file's, in input order
    BatchCounts counts;
    size_t finished;
    int stopping;                        // no file is to begin any more
};

// Folders of outputs below DIR, made one at a time: two files of a new
// folder may come at once.
static std::mutex output_folders_lock;

// One file on one of the threads; its lines, with its "[k/N]" line counting
// the files finished, printed whole once it is done. 0 when no other file
// is to begin.
static int RunFileAtOnce(void* context, size_t index, int thread)
{
    FilesAtOnce* run = static_cast<FilesAtOnce*>(context);
    const HostCommandLine& line = *run->line;
    const BatchJob& job = run->batch->jobs[index];
    ApplySession* session = &run->sessions[static_cast<size_t>(thread)];
    std::string lines;
    CaptureReports(&lines);
    const int skipped = line.no_clobber && OutputExists(job);
    int status = kExitOk;
    if (!skipped && line.recursive) {
        std::lock_guard<std::mutex> hold(output_folders_lock);
        status = EnsureOutputFolder(job);
    }
    if (!skipped && status == kExitOk) status = ApplyImageFile(session, job.input.c_str(), job.output.c_str());
    std::lock_guard<std::mutex> hold(run->lock);
    const size_t total = run->batch->jobs.size();
    const size_t place = run->finished++;
    run->statuses[index] = status;
    const char* outcome = skipped ? "skipped: exists" : status != kExitOk ? "failed" : nullptr;
    if (run->reports != kReportQuiet) lines += JobLine(place, total, job, outcome);
    if (skipped) ++run->counts.skipped;
    else if (status == kExitOk) ++run->counts.written;
    else ++run->counts.failed;
    if (status != kExitOk && !run->stopping) {
        // As one file after another does: the filter that cannot start stops
        // the batch, and so does --stop-on-error; the files at work finish.
        if (status == kExitFilterFailed && session->filter_refused && run->finished < total) {
            ReportError("%s", kBatchStops);
            run->stopping = 1;
        }
        if (line.stop_on_error) run->stopping = 1;
    }
    CaptureReports(nullptr);
    FinishBatchFile(lines);
    return !run->stopping;
}

static int RunJobsAtOnce(const HostCommandLine& line, ApplyBatch* batch, FileReports reports, int threads)
{
    const size_t total = batch->jobs.size();
    // Every file's window waits for the desktop (under Wine): once, before
    // the threads begin.
    EndDesktopStart(batch->session.desktop_start);
    batch->session.desktop_start = nullptr;
    FilesAtOnce run;
    run.line = &line;
    run.batch = batch;
    run.reports = reports;
    run.sessions.assign(static_cast<size_t>(threads), batch->session);
    run.statuses.assign(total, kExitOk);
    run.counts = {};
    run.finished = 0;
    run.stopping = 0;
    HideProgressBar(reports != kReportBar);
    BeginBatchBar(total);
    RunJobsOnThreads(threads, total, RunFileAtOnce, &run);
    EndBatchBar();
    PrintSummary(run.counts, total);
    // The status of the first file in input order that failed, whichever
    // finished first.
    for (int status : run.statuses)
        if (status != kExitOk) return status;
    return kExitOk;
}

// A 32-bit process has 2 GiB of addresses, and a file at work holds some
// 30 MiB (its writer's bands above all): so many by default at most.
constexpr size_t kDefaultJobsIn32Bits = 8;

// The files at once that the batch takes: -j's, else one per core, and never
// more than there are files.
static int JobsFor(const HostCommandLine& line, size_t total)
{
    size_t jobs = line.jobs > 0 ? static_cast<size_t>(line.jobs) : static_cast<size_t>(MachineCoreCount());
    if (line.jobs == 0 && sizeof(void*) < 8 && jobs > kDefaultJobsIn32Bits) jobs = kDefaultJobsIn32Bits;
    if (jobs > total) jobs = total;
    return jobs < 1 ? 1 : static_cast<int>(jobs);
}

// Gives the status of the first file that failed, or kExitOk.
static int RunJobs(const HostCommandLine& line, ApplyBatch* batch)
{
    const FileReports reports = ReportsFor(line);
    const int jobs = line.out_dir ? JobsFor(line, batch->jobs.size()) : 1;
    if (jobs == 1) return RunJobsInTurn(line, batch, reports);
    return RunJobsAtOnce(line, batch, reports, jobs);
}

static int ApplyBatchSteps(const HostCommandLine& line, ApplyBatch* batch)
{
    int status = PlanJobs(line, batch);
    if (status == kExitOk) status = PrepareSettings(line, batch);
    if (status == kExitOk && line.dry_run) return PrintPlan(line, *batch);
    if (status == kExitOk && line.out_dir && !EnsureFolder(line.out_dir, "output folder", 0)) status = kExitOutputImage;
    if (status != kExitOk) return status;
    ApplyChoices choices = {};
    choices.writing.threads = line.threads;
    choices.writing.jpeg_quality = line.jpeg_quality;
    choices.writing.subsampling = line.subsampling;
    choices.writing.compression = line.compression;
    choices.keep_orientation = line.keep_orientation;
    choices.page = line.page;
    choices.no_clobber = line.no_clobber;
    choices.standard_output_format = line.format;
    choices.filter = batch->filter;
    // By default a reader may hold a quarter of the machine's memory.
    choices.reading.max_memory = line.max_memory_mib ? uint64_t{static_cast<uint32_t>(line.max_memory_mib)} << 20
                                                     : MachineMemoryBytes() / 4;
    choices.reading.strict = line.strict;
    choices.reading.upright = !line.keep_orientation;
    // Several files at once share one pool of workers for their writers'
    // bands (--threads of them), rather than each starting its own. The
    // files run on threads of their own, not the pool's: a file waits for its
    // bands, and a band waits for nothing, so no wait goes round.
    if (line.out_dir && JobsFor(line, batch->jobs.size()) > 1) {
        if (!StartWorkPool(line.threads, &batch->pool)) {
            ReportError("not enough memory for the batch's workers.");
            return kExitFailure;
        }
        choices.writing.pool = batch->pool;
    }
    // Notes are not errors: -q leaves them out.
    QuietNotes(line.quiet);
    status = BeginApplySession(batch->plugin_path, batch->settings_dir, choices, &batch->session);
    if (status != kExitOk) return status;
    return RunJobs(line, batch);
}

static void EndApplyBatch(ApplyBatch* batch)
{
    StopWorkPool(batch->pool);
    batch->pool = nullptr;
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

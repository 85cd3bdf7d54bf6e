/*
 * Turns the arguments of a run into a list of input files, then gives each one an output path and
 * refuses the whole plan when paths collide. ExpandInputs appends to the list that PlanOutputs
 * later reads, so it has to run first. The file system is reached through the caller's procs for
 * listing, folder tests and absolute paths. Collisions, and the output folder a walk must skip,
 * are found by comparing KeyOf's keys, while messages and jobs keep the paths as written.
 */
#include "host/apply/batch_plan.h"

#include "host/apply/wildcard.h"
#include "host/base/path_text.h"
#include "host/base/report.h"

#include <algorithm>
#include <cstring>

// Names that differ only in letter case fall back to a plain comparison, so the order does not
// depend on how the folder was listed: "B", "a", "A" sort as "A", "a", "B".
static int SortsBefore(const std::string& a, const std::string& b)
{
    int order = CompareIgnoringCase(a, b);
    return order != 0 ? order < 0 : a < b;
}

// A path as compared: absolute, letter case folded, no separator at its end.
static std::string KeyOf(const std::string& path, AbsolutePathProc absolute)
{
    std::string key = absolute(path);
    // Folded on every system, so two names apart only in case count as one file even where the
    // disk could hold both.
    for (char& c : key) c = FoldCase(c);
    while (key.size() > 1 && IsPathSeparator(key.back())) key.pop_back();
    // A lone separator survives the trimming, so the root's key does not become empty, which
    // WalkFolder would read as nothing to skip.
    return key;
}

// The separator a folder is written with: its own last one, else the system's.
static char SlashOf(const std::string& folder)
{
    size_t slash = folder.find_last_of(kFolderSlashes);
    return slash == std::string::npos ? kPathSeparator : folder[slash];
}

// An empty folder stays empty: with a separator added, the current folder would turn into the
// root.
static std::string WithSlash(const std::string& folder)
{
    if (folder.empty() || IsPathSeparator(folder.back())) return folder;
    return folder + SlashOf(folder);
}

// What a walk takes: the files that match the wildcard, or without one those
// of a format read.
static int WalkTakes(const char* wildcard, const std::string& name)
{
    // A wildcard takes matching files whatever their extension; the format is looked at only
    // without one.
    return wildcard ? MatchesWildcard(wildcard, name.c_str()) : FormatOfFileName(name.c_str()) != kFormatNone;
}

// One folder of a walk and, depth first, the folders below it.
static int WalkFolder(const std::string& folder, const std::string& relative, const char* wildcard,
                      const InputSearch& search, const std::string& skipped_key, std::vector<BatchInput>* inputs)
{
    std::vector<std::string> files;
    std::vector<std::string> folders;
    // A listing that fails at any depth ends the whole walk, and what was found until then stays
    // in inputs.
    if (!search.list(folder, &files, &folders)) return 0;
    std::sort(files.begin(), files.end(), SortsBefore);
    std::sort(folders.begin(), folders.end(), SortsBefore);
    for (const std::string& name : files)
        if (WalkTakes(wildcard, name)) inputs->push_back({folder + name, relative + name});
    const char slash = folder.empty() ? kPathSeparator : SlashOf(folder);
    for (const std::string& name : folders) {
        // Ends in a separator, so the next level can append names directly; KeyOf trims it again
        // for the comparison. Only sub-folders are compared, not the folder the walk starts in.
        std::string below = folder + name + slash;
        // The outputs' own folder inside the tree is not walked: a second run
        // would take the first one's outputs for inputs.
        if (!skipped_key.empty() && KeyOf(below, search.absolute) == skipped_key) continue;
        // The path keeps the user's slash while the relative part is built with kPathSeparator,
        // which PlanOutputs relies on when it converts.
        if (!WalkFolder(below, relative + name + kPathSeparator, wildcard, search, skipped_key, inputs)) return 0;
    }
    return 1;
}

static PlanResult Walk(const char* argument, const std::string& folder, const char* wildcard,
                       const InputSearch& search, std::vector<BatchInput>* inputs)
{
    std::string skipped_key = search.out_dir.empty() ? "" : KeyOf(search.out_dir, search.absolute);
    // The list may already hold files of earlier arguments, so growth, not emptiness, tells
    // whether this walk found any.
    size_t before = inputs->size();
    if (!WalkFolder(folder, "", wildcard, search, skipped_key, inputs)) return kPlanNoInput;
    if (inputs->size() > before) return kPlanOk;
    if (wildcard) ReportError("no file in the tree of '%s' matches '%s'.", folder.empty() ? "." : folder.c_str(), wildcard);
    else ReportError("no image file in the tree of '%s'.", argument);
    return kPlanNoInput;
}

static PlanResult ExpandWildcard(const char* argument, const InputSearch& search, std::vector<BatchInput>* inputs)
{
    const char* name = FileNameOf(argument);
    std::string folder(argument, static_cast<size_t>(name - argument));
    if (HasWildcard(folder.c_str())) {
        ReportError("'%s': wildcards go in the file name only, not in the folder (-r matches in a whole tree).",
                    argument);
        return kPlanBadWildcard;
    }
    if (search.recursive) return Walk(argument, folder, name, search, inputs);
    std::vector<std::string> names;
    std::vector<std::string> folders;
    if (!search.list(folder, &names, &folders)) return kPlanNoInput;
    std::sort(names.begin(), names.end(), SortsBefore);
    size_t before = inputs->size();
    for (const std::string& found : names)
        if (MatchesWildcard(name, found.c_str())) inputs->push_back({folder + found, found});
    if (inputs->size() == before) {
        ReportError("no file matches '%s'.", argument);
        return kPlanNoInput;
    }
    return kPlanOk;
}

// Inputs keep the order of the arguments, and only the files within one argument are sorted. The
// first failing argument ends the expansion, leaving earlier finds in the list. A file reached
// twice is listed twice.
PlanResult ExpandInputs(char* const* arguments, int count, const InputSearch& search,
                        std::vector<BatchInput>* inputs)
{
    for (int i = 0; i < count; ++i) {
        const char* argument = arguments[i];
        PlanResult result = kPlanOk;
        if (HasWildcard(argument)) {
            result = ExpandWildcard(argument, search, inputs);
        } else if (!IsStandardStream(argument) && search.is_folder(argument)) {
            if (search.recursive) {
                result = Walk(argument, WithSlash(argument), nullptr, search, inputs);
            } else {
                ReportError("'%s' is a folder: -r (--recursive) takes the image files of its tree.", argument);
                result = kPlanNoInput;
            }
        } else {
            // Whether the file exists is not checked here.
            inputs->push_back({argument, FileNameOf(argument)});
        }
        if (result != kPlanOk) return result;
    }
    return kPlanOk;
}

std::string OutputNameFor(const std::string& input, ImageFormat format)
{
    const char* name = FileNameOf(input.c_str());
    std::string folder(input.c_str(), static_cast<size_t>(name - input.c_str()));
    // A name of no recognised format falls through and gets PNG's extension below.
    if (format == kFormatNone && FormatOfFileName(name) != kFormatNone) return input;
    const char* extension = ExtensionOf(name);
    return folder + std::string(name, static_cast<size_t>(extension - name)) +
           ExtensionOfFormat(format == kFormatNone ? kFormatPng : format);
}

// A path as compared, with the job it belongs to.
struct ComparedPath {
    std::string key;
    size_t job;
};

static std::vector<ComparedPath> SortedKeys(const std::vector<std::string>& paths, AbsolutePathProc absolute)
{
    std::vector<ComparedPath> keys;
    keys.reserve(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) keys.push_back({KeyOf(paths[i], absolute), i});
    // Equal keys stay in the order of the jobs, so a message names the first two.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const ComparedPath& a, const ComparedPath& b) { return a.key < b.key; });
    return keys;
}

static int SharesAnOutput(const std::vector<BatchJob>& jobs, AbsolutePathProc absolute)
{
    std::vector<std::string> outputs;
    for (const BatchJob& job : jobs) outputs.push_back(job.output);
    // Sorting brings equal keys together, so comparing neighbours is enough. Outputs b.png, a.png,
    // A.png sort to jobs 1, 2, 0, and the first pair is reported.
    std::vector<ComparedPath> keys = SortedKeys(outputs, absolute);
    for (size_t i = 1; i < keys.size(); ++i) {
        if (keys[i].key != keys[i - 1].key) continue;
        const BatchJob& first = jobs[keys[i - 1].job];
        ReportError("refused before any work: %s and %s would both be written to %s.", first.input.c_str(),
                    jobs[keys[i].job].input.c_str(), first.output.c_str());
        return 1;
    }
    return 0;
}

static int OverwritesAnInput(const std::vector<BatchJob>& jobs, AbsolutePathProc absolute)
{
    std::vector<std::string> inputs;
    for (const BatchJob& job : jobs) inputs.push_back(job.input);
    std::vector<ComparedPath> input_keys = SortedKeys(inputs, absolute);
    for (const BatchJob& job : jobs) {
        std::string key = KeyOf(job.output, absolute);
        auto found = std::lower_bound(input_keys.begin(), input_keys.end(), key,
                                      [](const ComparedPath& a, const std::string& b) { return a.key < b; });
        // The search gives the first key not less than the one sought, so equality still has to be
        // tested.
        if (found == input_keys.end() || found->key != key) continue;
        ReportError("refused before any work: %s would be written over the input %s.", job.output.c_str(),
                    inputs[found->job].c_str());
        return 1;
    }
    return 0;
}

PlanResult PlanOutputs(const std::vector<BatchInput>& inputs, const std::string& out_dir, ImageFormat format,
                       AbsolutePathProc absolute, std::vector<BatchJob>* jobs)
{
    // Joined with the slash the folder is written with, so names read alike.
    std::string folder = out_dir;
    const char slash = SlashOf(folder);
    if (!folder.empty() && !IsPathSeparator(folder.back())) folder += slash;
    jobs->clear();
    for (const BatchInput& input : inputs) {
        // Where kPathSeparator is a backslash, out_dir "out/x" and relative "a\p.png" give
        // "out/x/a/p.png".
        std::string relative = OutputNameFor(input.relative, format);
        // The walk's folders below DIR with DIR's own slash.
        if (slash != kPathSeparator) std::replace(relative.begin(), relative.end(), kPathSeparator, slash);
        jobs->push_back({input.path, folder + relative});
    }
    // Inputs a/x.jpg and b/x.jpg, given singly, both have the relative name x.jpg and so are
    // refused here. The jobs stay filled in after a refusal.
    if (SharesAnOutput(*jobs, absolute) || OverwritesAnInput(*jobs, absolute)) return kPlanRefused;
    return kPlanOk;
}

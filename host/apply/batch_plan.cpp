#include "host/apply/batch_plan.h"

#include "host/apply/wildcard.h"
#include "host/base/path_text.h"
#include "host/base/report.h"

#include <algorithm>
#include <cstring>

static int SortsBefore(const std::string& a, const std::string& b)
{
    int order = CompareIgnoringCase(a, b);
    return order != 0 ? order < 0 : a < b;
}

static PlanResult ExpandOne(const char* argument, ListFolderFilesProc list, std::vector<std::string>* inputs)
{
    const char* name = FileNameOf(argument);
    std::string folder(argument, static_cast<size_t>(name - argument));
    if (HasWildcard(folder.c_str())) {
        ReportError("'%s': wildcards go in the file name only, not in the folder.", argument);
        return kPlanBadWildcard;
    }
    std::vector<std::string> names;
    if (!list(folder, &names)) return kPlanNoInput;
    std::sort(names.begin(), names.end(), SortsBefore);
    size_t before = inputs->size();
    for (const std::string& found : names)
        if (MatchesWildcard(name, found.c_str())) inputs->push_back(folder + found);
    if (inputs->size() == before) {
        ReportError("no file matches '%s'.", argument);
        return kPlanNoInput;
    }
    return kPlanOk;
}

PlanResult ExpandInputs(char* const* arguments, int count, ListFolderFilesProc list,
                        std::vector<std::string>* inputs)
{
    for (int i = 0; i < count; ++i) {
        if (!HasWildcard(arguments[i])) {
            inputs->push_back(arguments[i]);
            continue;
        }
        PlanResult result = ExpandOne(arguments[i], list, inputs);
        if (result != kPlanOk) return result;
    }
    return kPlanOk;
}

std::string OutputNameFor(const std::string& input, ImageFormat format)
{
    const char* name = FileNameOf(input.c_str());
    if (format == kFormatNone && FormatOfFileName(name) != kFormatNone) return name;
    const char* extension = ExtensionOf(name);
    return std::string(name, static_cast<size_t>(extension - name)) +
           ExtensionOfFormat(format == kFormatNone ? kFormatPng : format);
}

// A path as compared: absolute, letter case folded.
struct ComparedPath {
    std::string key;
    size_t job;
};

static std::vector<ComparedPath> SortedKeys(const std::vector<std::string>& paths, AbsolutePathProc absolute)
{
    std::vector<ComparedPath> keys;
    keys.reserve(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        std::string key = absolute(paths[i]);
        for (char& c : key) c = FoldCase(c);
        keys.push_back({key, i});
    }
    // Equal keys stay in the order of the jobs, so a message names the first two.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const ComparedPath& a, const ComparedPath& b) { return a.key < b.key; });
    return keys;
}

static int SharesAnOutput(const std::vector<BatchJob>& jobs, AbsolutePathProc absolute)
{
    std::vector<std::string> outputs;
    for (const BatchJob& job : jobs) outputs.push_back(job.output);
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

static int OverwritesAnInput(const std::vector<BatchJob>& jobs, const std::vector<std::string>& inputs,
                             AbsolutePathProc absolute)
{
    std::vector<ComparedPath> input_keys = SortedKeys(inputs, absolute);
    for (const BatchJob& job : jobs) {
        std::string key = absolute(job.output);
        for (char& c : key) c = FoldCase(c);
        auto found = std::lower_bound(input_keys.begin(), input_keys.end(), key,
                                      [](const ComparedPath& a, const std::string& b) { return a.key < b; });
        if (found == input_keys.end() || found->key != key) continue;
        ReportError("refused before any work: %s would be written over the input %s.", job.output.c_str(),
                    inputs[found->job].c_str());
        return 1;
    }
    return 0;
}

PlanResult PlanOutputs(const std::vector<std::string>& inputs, const std::string& out_dir,
                       ImageFormat format, AbsolutePathProc absolute, std::vector<BatchJob>* jobs)
{
    // Joined with the slash the folder is written with, so names read alike.
    std::string folder = out_dir;
    size_t slash = folder.find_last_of(kFolderSlashes);
    if (!folder.empty() && !IsPathSeparator(folder.back()))
        folder += slash == std::string::npos ? kPathSeparator : folder[slash];
    jobs->clear();
    for (const std::string& input : inputs) jobs->push_back({input, folder + OutputNameFor(input, format)});
    if (SharesAnOutput(*jobs, absolute) || OverwritesAnInput(*jobs, inputs, absolute)) return kPlanRefused;
    return kPlanOk;
}

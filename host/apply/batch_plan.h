// Planning a run of apply: the inputs with their wildcards expanded, and the
// output each is written to, with the refusals that come before any work.
#pragma once

#include "host/codecs/image_formats.h"

#include <string>
#include <vector>

// The files (not folders, not hidden files) of a folder given as the user
// wrote it ("" for the current one), in any order. 0 with a message when the
// folder cannot be listed.
typedef int (*ListFolderFilesProc)(const std::string& folder, std::vector<std::string>* names);
// The path made absolute and in the system's own spelling, for comparing
// paths; the path as given when it cannot be.
typedef std::string (*AbsolutePathProc)(const std::string& path);

struct BatchJob {
    std::string input;   // as given, or the folder part as given and the name found
    std::string output;
};

// How planning can fail, each with its own exit status.
enum PlanResult {
    kPlanOk,
    kPlanBadWildcard,  // a wildcard in a folder part
    kPlanNoInput,      // a folder could not be listed, or a wildcard matched no file
    kPlanRefused,      // an output would overwrite an input, or two would share one name
};

// Each argument without wildcards as it stands; one with wildcards in its
// file name as the files of its folder that match, sorted by name (letter
// case not counting). PlanResult with a message.
PlanResult ExpandInputs(char* const* arguments, int count, ListFolderFilesProc list,
                        std::vector<std::string>* inputs);

// The file name an input gets in the output folder: its own name when
// format is kFormatNone and its extension is one of a format written;
// otherwise its name less its extension, with the format's extension (PNG's
// when format is kFormatNone).
std::string OutputNameFor(const std::string& input, ImageFormat format);

// One job per input, written into out_dir under OutputNameFor. Refused, with
// a message naming the files, when an output would be written over any input
// or two inputs would be written to one output.
PlanResult PlanOutputs(const std::vector<std::string>& inputs, const std::string& out_dir,
                       ImageFormat format, AbsolutePathProc absolute, std::vector<BatchJob>* jobs);

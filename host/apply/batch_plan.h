// Planning a run of apply: the inputs with their wildcards expanded and, with
// -r, their folders' trees walked; the output each is written to, with the
// refusals that come before any work.
#pragma once

#include "host/codecs/image_formats.h"

#include <string>
#include <vector>

// The entries of a folder given as the user wrote it ("" for the current
// one): its files (and links to files) and its sub-folders, neither hidden
// ones nor links to folders, in any order. 0 with a message when the folder
// cannot be listed.
typedef int (*ListFolderProc)(const std::string& folder, std::vector<std::string>* files,
                              std::vector<std::string>* folders);
// 1 when the path names a folder (or a link to one).
typedef int (*IsFolderProc)(const std::string& path);
// The path made absolute and in the system's own spelling, for comparing
// paths; the path as given when it cannot be.
typedef std::string (*AbsolutePathProc)(const std::string& path);

// How the inputs are looked for.
struct InputSearch {
    int recursive;              // -r: folders are walked, and wildcards match in the whole tree
    std::string out_dir;        // a walk does not go into it ("" for none)
    ListFolderProc list;
    IsFolderProc is_folder;
    AbsolutePathProc absolute;
};

struct BatchInput {
    std::string path;      // as given, or the folder as given and the names found
    std::string relative;  // its place under the output folder: its file name, or below the folder walked
};

struct BatchJob {
    std::string input;
    std::string output;
};

// How planning can fail, each with its own exit status.
enum PlanResult {
    kPlanOk,
    kPlanBadWildcard,  // a wildcard in a folder part
    kPlanNoInput,      // a folder could not be listed, a wildcard or a walk found no file, a folder without -r
    kPlanRefused,      // an output would overwrite an input, or two would share one name
};

// Each argument without wildcards as it stands; one with wildcards in its
// file name as the files of its folder that match, sorted by name (letter
// case not counting). With -r a folder stands for the image files of its
// tree (those whose extension is that of a format read) and a wildcard
// matches in its folder's tree: each folder's files by name, then its
// sub-folders by name. Without -r a folder is refused. PlanResult with a
// message.
PlanResult ExpandInputs(char* const* arguments, int count, const InputSearch& search,
                        std::vector<BatchInput>* inputs);

// The file name an input gets in the output folder: its own name when
// format is kFormatNone and its extension is one of a format written;
// otherwise its name less its extension, with the format's extension (PNG's
// when format is kFormatNone). A folder part (a relative path) is kept.
std::string OutputNameFor(const std::string& input, ImageFormat format);

// One job per input, written into out_dir at its relative place under
// OutputNameFor. Refused, with a message naming the files, when an output
// would be written over any input or two inputs would be written to one
// output.
PlanResult PlanOutputs(const std::vector<BatchInput>& inputs, const std::string& out_dir, ImageFormat format,
                       AbsolutePathProc absolute, std::vector<BatchJob>* jobs);

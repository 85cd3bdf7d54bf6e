// The commands and options zqhost knows, with the usage text of each.
#pragma once

#include "host/cli/command_line.h"

#include <cstdio>

enum OptionBit : unsigned {
    kOptionPlugin = 1u << 0,
    kOptionSettings = 1u << 1,
    kOptionPattern = 1u << 2,
    kOptionColor = 1u << 3,
    kOptionOutDir = 1u << 4,
    kOptionFormat = 1u << 5,
    kOptionKeepGoing = 1u << 6,
    kOptionStopOnError = 1u << 7,
    kOptionThreads = 1u << 8,
    kOptionForce = 1u << 9,
    kOptionSheet = 1u << 10,
    kOptionQuality = 1u << 11,
    kOptionSubsampling = 1u << 12,
    kOptionCompression = 1u << 13,
    kOptionKeepOrientation = 1u << 14,
    kOptionPage = 1u << 15,
    kOptionMaxMemory = 1u << 16,
    kOptionStrict = 1u << 17,
    kOptionQuiet = 1u << 18,
    kOptionProgress = 1u << 19,
    kOptionNoClobber = 1u << 20,
    kOptionDryRun = 1u << 21,
    kOptionRecursive = 1u << 22,
    kOptionJobs = 1u << 23,
    kOptionShard = 1u << 24,
};

struct OptionDescription {
    const char* name;        // "--plugin"
    char short_name;         // 'q' for -q; '\0' when it has none
    const char* value_name;  // "PATH"; null for a flag
    OptionBit bit;
    const char* help;        // its line in the usage; null for an option not listed
};

struct CommandDescription {
    const char* name;
    HostCommand command;
    int max_files;           // positional arguments at most; -1 for any number
    unsigned options;        // the OptionBits it takes
    const char* summary;     // its line in the list of commands
    const char* synopsis;    // the usage lines, without the options' own lines
    const char* about;       // what it does, a few lines
    int lists_formats;       // 1: the usage names the image formats this build reads and writes
};

// Null when there is none of that name: the long name ("--quiet"), or the
// letter of the short one ('q').
const OptionDescription* FindOption(const char* name);
const OptionDescription* FindShortOption(char letter);
const CommandDescription* FindCommand(const char* name);
const CommandDescription* DescribeCommand(HostCommand command);

// The list of commands with a line each.
void PrintCommandList(FILE* to);
// One command's usage: synopsis, what it does, its options.
void PrintCommandUsage(const CommandDescription& command, FILE* to);

// The command line: one command, its file names and its options.
#pragma once

#include <cstdint>

enum HostCommand {
    kCommandNone,
    kCommandHelp,
    kCommandTitle,
    kCommandApply,
    kCommandConfig,
    kCommandOptions,
};

struct HostCommandLine {
    HostCommand command;
    const char* input;     // apply: image read
    const char* output;    // apply: image written
    const char* plugin;    // --plugin, null for the default
    const char* settings;  // --settings, null for the default
    const char* pattern;   // config --pattern, null when not given
    int threads;           // apply --threads, 1 … 1024; 0 when not given (one per core)
    int has_color;         // config --color given
    int32_t red;
    int32_t green;
    int32_t blue;
};

// Fills line from the arguments after the program name. 0 with a one-line
// message on stderr when they do not make a valid command.
int ParseCommandLine(int argc, char** argv, HostCommandLine* line);

// Parses "R,G,B" with each component 0 … 255; 0 when the text is not that.
int ParseColor(const char* text, int32_t* red, int32_t* green, int32_t* blue);

// A pattern file name as the settings file holds it: 1 to 255 characters,
// no folder part.
int IsPatternFileName(const char* name);

void PrintUsage(bool to_stderr);

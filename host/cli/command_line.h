// The command line: one command, its file names and its options.
#pragma once

#include "host/codecs/codec.h"
#include "host/codecs/image_formats.h"

#include <cstdint>

enum HostCommand {
    kCommandNone,
    kCommandHelp,
    kCommandVersion,
    kCommandTitle,
    kCommandApply,
    kCommandConfig,
    kCommandPatterns,
    kCommandOptions,
};

struct HostCommandLine {
    HostCommand command;
    HostCommand help_topic;     // help COMMAND; kCommandNone for the list of commands
    char** files;               // the positional arguments in their order; for apply its inputs
    int file_count;
    const char* output;         // apply IN OUT: the image written ("-": standard output)
    const char* out_dir;        // apply --out-dir: the folder the outputs go to
    ImageFormat format;         // apply --format
    int recursive;              // apply -r: folders as inputs, their trees mirrored under out_dir
    int no_clobber;             // apply -n: an existing output is skipped
    int dry_run;                // apply --dry-run: the plan printed, nothing written
    int32_t shard_index;        // apply --shard K/N: K, 0 … N-1
    int32_t shard_count;        // apply --shard K/N: N, 1 …; 0 when not given
    int stop_on_error;          // apply --stop-on-error (--keep-going is the default)
    int quiet;                  // apply -q: nothing but errors and the summary on stderr
    int progress_bar;           // apply --progress: the bar whatever stderr is
    int32_t threads;            // apply --threads: 1 … 1024, 0 for the default
    int32_t jobs;               // apply -j/--jobs: files at once, 1 … 1024; 0 for one per core
    int32_t jpeg_quality;       // apply --quality: 1 … 100, 0 for the default
    JpegSubsampling subsampling;  // apply --subsampling
    TiffCompression compression;  // apply --compression; kTiffAsInput when not given
    int keep_orientation;       // apply --keep-orientation
    int32_t page;               // apply --page: 1 …, 0 when not given
    int32_t max_memory_mib;     // apply --max-memory: 1 …, 0 for the default
    int strict;                 // apply --strict
    const char* plugin;         // --plugin, null for the default
    const char* settings;       // --settings, null for the default
    const char* pattern;        // --pattern: a name, or a path (one with a folder part); null when not given
    int has_color;              // --color given
    int32_t red;
    int32_t green;
    int32_t blue;
    int force;                  // config --force
    const char* sheet;          // patterns --sheet
};

// Fills line from the arguments after the program name (argv[0] is the
// command). Options come anywhere among the file names, a value after its
// option or joined to it by '=' (--color=red); short flags may be bundled
// (-nq); "--" ends the options, so that later words are file names whatever
// they begin with; "-" alone is a file name (standard input or output). The
// positional arguments are moved to the front of argv[1 …] in their order,
// and line.files points at them. 0 with a one-line message and the usage of
// the command on stderr when they do not make a valid command.
int ParseCommandLine(int argc, char** argv, HostCommandLine* line);

// A pattern file name as the settings file holds it: 1 to 255 characters,
// a plain file name as the plug-in takes it (IsPlainFileName: no folder part,
// not "." or "..").
int IsPatternFileName(const char* name);

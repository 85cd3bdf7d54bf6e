/*
 * Turns the command line, with the command itself as argv[0], into one HostCommandLine; a failure
 * gives 0, and UsageError prints the problem with the usage. ParseCommandLine looks up the
 * command, then walks the remaining words once: options pass through TakeLongOption or
 * TakeShortOptions to TakeOption, which checks them and stores a flag or hands the value to
 * TakeOptionValue, while other words are gathered as files. Rules that need the whole line, such
 * as options excluding each other or the number of files, are checked after the walk. Texts in the
 * result point into argv, which is reordered and must outlive it.
 */
#include "host/cli/command_line.h"

#include "host/base/path_text.h"
#include "host/base/report.h"
#include "host/cli/color_text.h"
#include "host/cli/command_table.h"
#include "platform/paths.h"
#include "host/codecs/image_formats.h"
#include "host/platform/output_file.h"
#include "platform/platform.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

constexpr int32_t kMaxThreads = 1024;
constexpr int32_t kMaxJobs = 1024;
static_assert(kMaxJobs <= kMaxPendingOutputs, "Ctrl+C removes the output of every file at work");

int IsPatternFileName(const char* name)
{
    size_t length = strlen(name);
    if (length == 0 || length > 255) return 0;
    // The plug-in's own rule for the name it joins to its pattern folder:
    // natively a backslash or a colon is part of a name.
    return IsPlainFileName(name);
}

// 1 … largest in decimal, nothing else.
static int ParseWholeNumber(const char* text, long largest, int32_t* value)
{
    // The first digit rules out 0, signs, spaces and leading zeros. Ten characters are enough for
    // 2147483647 and too few to overflow long long.
    if (*text < '1' || *text > '9' || strlen(text) > 10) return 0;
    char* stop = nullptr;
    long long number = strtoll(text, &stop, 10);
    // Text after the digits, as in "12x", is refused here. Callers keep largest within INT32_MAX,
    // so the cast below loses nothing.
    if (*stop != '\0' || number > largest) return 0;
    *value = static_cast<int32_t>(number);
    return 1;
}

// A word of the command line and the enum value it stands for, held as int so that one lookup
// serves both enums; the caller casts it back.
struct NamedValue {
    const char* name;
    int value;
};

static const NamedValue kSubsamplings[] = {
    {"444", kSubsampling444}, {"422", kSubsampling422}, {"420", kSubsampling420}};
static const NamedValue kCompressions[] = {
    {"none", kTiffUncompressed}, {"lzw", kTiffLzw}, {"deflate", kTiffDeflate}, {"packbits", kTiffPackBits}};

template <size_t count>
static int FindNamedValue(const NamedValue (&values)[count], const char* name, int* value)
{
    // The case of letters counts here: "lzw" is found, "LZW" is not.
    for (const NamedValue& entry : values)
        if (!strcmp(entry.name, name)) {
            *value = entry.value;
            return 1;
        }
    return 0;
}

static int UsageError(const CommandDescription* command, const char* format, ...) ZQ_PRINTF_FORMAT(2, 3);

// The problem in one line, then the usage of the command (the list of
// commands when there is none); 0 for the caller to return.
static int UsageError(const CommandDescription* command, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    ReportErrorList(format, arguments);
    va_end(arguments);
    if (command)
        PrintCommandUsage(*command, stderr);
    else
        PrintCommandList(stderr);
    return 0;
}

// 0 … INT32_MAX in decimal digits alone (leading zeros allowed, as a
// script's printf may give them); *rest is where the digits end.
static int ParseCount(const char* text, const char** rest, int32_t* value)
{
    long long number = 0;
    const char* digit = text;
    for (; *digit >= '0' && *digit <= '9'; ++digit) {
        number = number * 10 + (*digit - '0');
        // Tested after each digit, so number is at most INT32_MAX before the next multiplication
        // by ten and long long cannot overflow, however many digits follow.
        if (number > INT32_MAX) return 0;
    }
    // At least one digit is needed: "" and "/4" fail here.
    if (digit == text) return 0;
    *rest = digit;
    *value = static_cast<int32_t>(number);
    return 1;
}

// --shard K/N: part K, counted from 0 as a Kubernetes job's completion index
// and a Slurm array's task id are, of N parts.
static int ParseShard(const CommandDescription* command, const char* value, HostCommandLine* line)
{
    const char* slash = nullptr;
    const char* end = nullptr;
    int32_t index = 0;
    int32_t count = 0;
    // For "0/4" the first count stops at the slash and the second must stop at the end of the
    // text, so "0/4x" and "0/4/2" fail.
    if (!ParseCount(value, &slash, &index) || *slash != '/' || !ParseCount(slash + 1, &end, &count) || *end)
        return UsageError(command, "--shard wants K/N, part K (0 to N-1) of N parts, such as 0/4; not '%s'.", value);
    // Comes before the check of K, whose message counts the parts up to N-1 and so needs N to be
    // at least 1.
    if (count < 1) return UsageError(command, "--shard %s: N, the number of parts, must be 1 or more.", value);
    // "4/4" ends here, with 0/4 to 3/4 named as the parts there are.
    if (index >= count)
        return UsageError(command, "--shard %s: K counts from 0, so the parts of %d are 0/%d to %d/%d.", value,
                          static_cast<int>(count), static_cast<int>(count), static_cast<int>(count - 1),
                          static_cast<int>(count));
    line->shard_index = index;
    // At least 1 at this point, so a count of 0 in the result means that no --shard was given;
    // CheckApplyFiles relies on that.
    line->shard_count = count;
    return 1;
}

// Stores the value of an option that takes one.
static int TakeOptionValue(const CommandDescription* command, const OptionDescription& option,
                           const char* value, HostCommandLine* line, const char** color)
{
    // Values that are texts are kept as pointers to the words of argv; numbers and names from a
    // fixed list are converted here, so that a bad one is reported with its option.
    switch (option.bit) {
    case kOptionPlugin: line->plugin = value; return 1;
    case kOptionSettings: line->settings = value; return 1;
    case kOptionPattern:
        // A name with a folder part is a pattern file's path, anything else
        // a name in the pattern folders.
        if (FileNameOf(value) != value) {
            if (command->command == kCommandConfig)
                return UsageError(command, "config writes a pattern name into the settings, not a path like '%s': "
                                           "put the file into your own pattern folder and give its name, or give "
                                           "the path to apply --pattern.", value);
            // The name part is empty when the path ends in a separator, as "patterns/" does, and
            // then it names no file.
            if (strlen(value) >= kPathSize || !*FileNameOf(value))
                return UsageError(command, "--pattern wants the path of a file (at most %u characters), not '%s'.",
                                  static_cast<unsigned>(kPathSize - 1), value);
        } else if (!IsPatternFileName(value)) {
            return UsageError(command, "--pattern wants a pattern name of 1 to 255 characters, or a file's path, not '%s'.",
                              value);
        }
        line->pattern = value;
        return 1;
    // Only remembered here; ParseCommandLine parses it once the walk is over.
    case kOptionColor: *color = value; return 1;
    case kOptionOutDir: line->out_dir = value; return 1;
    case kOptionFormat:
        line->format = FormatOfOptionValue(value);
        if (line->format == kFormatNone)
            return UsageError(command, "--format wants png, bmp, jpg or tif, not '%s'.", value);
        return 1;
    case kOptionThreads:
        // As the range starts at 1, a 0 in the result still tells that the option was not given.
        // The same holds for the jobs, quality, memory and page numbers below.
        if (!ParseWholeNumber(value, kMaxThreads, &line->threads))
            return UsageError(command, "--threads wants a whole number from 1 to %d, not '%s'.", kMaxThreads, value);
        return 1;
    case kOptionShard: return ParseShard(command, value, line);
    case kOptionJobs:
        if (!ParseWholeNumber(value, kMaxJobs, &line->jobs))
            return UsageError(command, "--jobs wants a whole number from 1 to %d, not '%s'.", kMaxJobs, value);
        return 1;
    case kOptionQuality:
        if (!ParseWholeNumber(value, 100, &line->jpeg_quality))
            return UsageError(command, "--quality wants a whole number from 1 to 100, not '%s'.", value);
        return 1;
    case kOptionSubsampling: {
        int subsampling = 0;
        if (!FindNamedValue(kSubsamplings, value, &subsampling))
            return UsageError(command, "--subsampling wants 444, 422 or 420, not '%s'.", value);
        line->subsampling = static_cast<JpegSubsampling>(subsampling);
        return 1;
    }
    case kOptionCompression: {
        int compression = 0;
        if (!FindNamedValue(kCompressions, value, &compression))
            return UsageError(command, "--compression wants none, lzw, deflate or packbits, not '%s'.", value);
        line->compression = static_cast<TiffCompression>(compression);
        return 1;
    }
    case kOptionMaxMemory:
        if (!ParseWholeNumber(value, INT32_MAX, &line->max_memory_mib))
            return UsageError(command, "--max-memory wants a whole number of MiB from 1, not '%s'.", value);
        return 1;
    case kOptionPage:
        if (!ParseWholeNumber(value, INT32_MAX, &line->page))
            return UsageError(command, "--page wants a whole number from 1, not '%s'.", value);
        return 1;
    case kOptionSheet:
        // Judged by the file name's ending alone; the file itself is not touched while parsing.
        if (FormatOfFileName(value) != kFormatPng)
            return UsageError(command, "--sheet wants a file name ending in .png, not '%s'.", value);
        line->sheet = value;
        return 1;
    // A new option with a value needs its own case above: from here parsing ends with 0 and no
    // message.
    default: return 0;
    }
}

static void SetFlag(const OptionDescription& option, HostCommandLine* line)
{
    // A flag without a line here is accepted on the command line but leaves no trace in the
    // result.
    if (option.bit == kOptionStopOnError) line->stop_on_error = 1;
    // The same as the default left by memset. Giving both this and --stop-on-error is refused
    // after the walk, so their order never decides.
    if (option.bit == kOptionKeepGoing) line->stop_on_error = 0;
    if (option.bit == kOptionForce) line->force = 1;
    if (option.bit == kOptionKeepOrientation) line->keep_orientation = 1;
    if (option.bit == kOptionStrict) line->strict = 1;
    if (option.bit == kOptionRecursive) line->recursive = 1;
    if (option.bit == kOptionNoClobber) line->no_clobber = 1;
    if (option.bit == kOptionDryRun) line->dry_run = 1;
    if (option.bit == kOptionQuiet) line->quiet = 1;
    if (option.bit == kOptionProgress) line->progress_bar = 1;
}

// What the positional arguments of apply must be: IN OUT, or inputs with --out-dir.
static int CheckApplyFiles(const CommandDescription* command, HostCommandLine* line)
{
    // With a folder for the outputs, each positional argument is an input and line->output stays
    // null.
    if (line->out_dir) {
        if (line->file_count == 0) return UsageError(command, "apply needs at least one input image.");
        for (int i = 0; i < line->file_count; ++i)
            if (IsStandardStream(line->files[i]))
                return UsageError(command, "standard input (-) has no name to write into DIR: give apply - OUT.");
        return 1;
    }
    // From here on the form is IN OUT, so options that only make sense for a batch are turned down
    // before the files are counted; the user then hears of the missing --out-dir first.
    if (line->recursive) return UsageError(command, "-r (--recursive) needs --out-dir DIR to mirror the folders in.");
    if (line->shard_count)
        return UsageError(command, "--shard splits a batch: it needs inputs with --out-dir DIR, not IN OUT.");
    if (line->file_count < 2)
        return UsageError(command, "apply needs an input and an output image, or --out-dir DIR.");
    if (line->file_count > 2)
        return UsageError(command, "several input images need --out-dir DIR for their outputs.");
    // OUT leaves the list, so that files and file_count cover inputs alone in both forms: for
    // "a.png b.png" the output is b.png and one file, a.png, remains.
    line->output = line->files[1];
    line->file_count = 1;
    // Standard output has no extension to tell the format. For a named file the extension decides,
    // and a --format beside it could contradict it, so that is refused.
    if (IsStandardStream(line->output)) {
        if (line->format == kFormatNone)
            return UsageError(command, "writing to standard output (-) needs --format png, bmp, jpg or tif.");
    } else if (line->format != kFormatNone) {
        return UsageError(command, "--format goes with --out-dir or with - as OUT; OUT's own extension gives its format.");
    }
    return 1;
}

static int ParseHelp(const CommandDescription* help, HostCommandLine* line)
{
    line->command = kCommandHelp;
    // Stays this way for a plain "help", which asks about no command in particular.
    line->help_topic = kCommandNone;
    if (line->file_count == 0) return 1;
    const CommandDescription* topic = FindCommand(line->files[0]);
    if (!topic) return UsageError(help, "unknown command '%s'.", line->files[0]);
    line->help_topic = topic->command;
    return 1;
}

// The checks and the value of one option found on the line; value is null
// when none was joined to it with '=', and *index then moves past the word
// that gives it.
static int TakeOption(const CommandDescription* command, const OptionDescription& option, const char* written,
                      const char* joined_value, int argc, char** argv, int* index, unsigned* given,
                      HostCommandLine* line, const char** color)
{
    // The option's bit serves twice: in command->options it marks what the command accepts, in
    // *given what the line has already used.
    if (!(command->options & option.bit))
        return UsageError(command, "option %s does not belong to %s.", written, command->name);
    // "--jobs 2 --jobs 3" is an error rather than a win for the last one.
    if (*given & option.bit) return UsageError(command, "option %s is given twice.", written);
    *given |= option.bit;
    if (!option.value_name) {
        // Catches "--quiet=1". Short flags never get here with a value, since TakeShortOptions
        // joins one only to options that take it.
        if (joined_value) return UsageError(command, "option %s takes no value.", option.name);
        SetFlag(option, line);
        return 1;
    }
    if (!joined_value) {
        if (*index + 1 >= argc) return UsageError(command, "option %s needs a value.", written);
        // The next word is the value whatever it looks like, even "--" or "--help". Moving *index
        // keeps the walk in ParseCommandLine from reading it again as an option or a file.
        joined_value = argv[++*index];
    }
    return TakeOptionValue(command, option, joined_value, line, color);
}

// "--name" or "--name=value".
static int TakeLongOption(const CommandDescription* command, int argc, char** argv, int* index, unsigned* given,
                          HostCommandLine* line, const char** color)
{
    const char* argument = argv[*index];
    // The first '=' ends the name, so "--out-dir=a=b" gives the value "a=b".
    const char* equals = strchr(argument, '=');
    char name[32];
    size_t name_length = equals ? static_cast<size_t>(equals - argument) : strlen(argument);
    const OptionDescription* option = nullptr;
    // The name is copied because FindOption wants it without the "=value" part. One of 32
    // characters or more is not looked up and is reported as unknown.
    if (name_length < sizeof name) {
        memcpy(name, argument, name_length);
        name[name_length] = '\0';
        option = FindOption(name);
    }
    if (!option)
        return UsageError(command, "unknown option '%s' (a file whose name begins with '-' goes after --).",
                          argument);
    // "--out-dir=" passes an empty text, which counts as a value given; only a null makes
    // TakeOption fetch the next word.
    return TakeOption(command, *option, option->name, equals ? equals + 1 : nullptr, argc, argv, index, given, line,
                      color);
}

// "-n", or several short flags in one word ("-nq"); a short option that
// takes a value takes the rest of the word, or else the next one.
static int TakeShortOptions(const CommandDescription* command, int argc, char** argv, int* index, unsigned* given,
                            HostCommandLine* line, const char** color)
{
    const char* argument = argv[*index];
    for (const char* letter = argument + 1; *letter; ++letter) {
        const OptionDescription* option = FindShortOption(*letter);
        if (!option)
            return UsageError(command, "unknown option '%s' (a file whose name begins with '-' goes after --).",
                              argument);
        // The single letter as an option of its own, so that a message about "-nq" names the flag
        // at fault.
        const char written[3] = {'-', *letter, '\0'};
        // If x is an option with a value, "-x5" gives "5" here, while a bare "-x" gives null and
        // TakeOption goes on to the next word.
        const char* rest = option->value_name && letter[1] ? letter + 1 : nullptr;
        if (!TakeOption(command, *option, written, rest, argc, argv, index, given, line, color)) return 0;
        // What is left of the word was the value, so its characters must not be read as further
        // flags.
        if (option->value_name) break;
    }
    return 1;
}

int ParseCommandLine(int argc, char** argv, HostCommandLine* line)
{
    // Zero is the default for each field: no text, no number, flag off. This comes before the
    // first return, so that even a failed parse leaves no field unset.
    memset(line, 0, sizeof *line);
    if (argc < 1) return UsageError(nullptr, "no command given.");
    if (!strcmp(argv[0], "--version")) {
        line->command = kCommandVersion;
        return 1;
    }
    if (!strcmp(argv[0], "--help") || !strcmp(argv[0], "-h")) {
        line->command = kCommandHelp;
        return 1;
    }
    // The command has to come first, as its description decides which options and how many files
    // the following words may bring.
    const CommandDescription* command = FindCommand(argv[0]);
    if (!command) return UsageError(nullptr, "unknown command '%s'.", argv[0]);
    line->command = command->command;
    // The files are gathered in argv itself, from slot 1. In "apply a.png --jobs 2 b.png", a.png
    // stays in slot 1 and b.png moves from slot 4 to slot 2, so files[0] and files[1] are the two
    // images.
    line->files = argv + 1;

    unsigned given = 0;
    const char* color = nullptr;
    int options_ended = 0;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // Help wins over checks made after the walk, such as missing files, but not over an error
        // in an earlier word, which has already returned.
        if (!options_ended && (!strcmp(argument, "--help") || !strcmp(argument, "-h"))) {
            line->command = kCommandHelp;
            line->help_topic = command->command;
            return 1;
        }
        // Only the first "--" is dropped; a second one is a file name.
        if (!options_ended && !strcmp(argument, "--")) {
            options_ended = 1;
            continue;
        }
        // A lone "-" counts as a file, standing for standard input or output, and after "--" so
        // does any word.
        if (options_ended || argument[0] != '-' || argument[1] == '\0') {
            // A negative max_files means no limit. The test comes before the word is stored, so
            // file_count never passes a limit that is set.
            if (command->max_files >= 0 && line->file_count == command->max_files)
                return UsageError(command, "unexpected argument '%s'.", argument);
            // Moved down over slots already read, so the files stay in order.
            argv[1 + line->file_count++] = argv[i];
            continue;
        }
        // The index goes in by address, since an option may also use up the word after it.
        int taken = argument[1] == '-' ? TakeLongOption(command, argc, argv, &i, &given, line, &color)
                                       : TakeShortOptions(command, argc, argv, &i, &given, line, &color);
        if (!taken) return 0;
    }
    // Tested on the bits rather than on the stored flags, as --keep-going leaves a 0 that looks
    // the same as not given.
    if ((given & kOptionKeepGoing) && (given & kOptionStopOnError))
        return UsageError(command, "--keep-going and --stop-on-error exclude each other.");
    if ((given & kOptionQuiet) && (given & kOptionProgress))
        return UsageError(command, "--quiet and --progress exclude each other.");
    if (color) {
        if (!ParseColor(color, &line->red, &line->green, &line->blue))
            return UsageError(command, "--color wants %s, not '%s'.", kColorForms, color);
        // Black is 0,0,0, the same as the cleared fields, so this flag is what tells that a colour
        // was given.
        line->has_color = 1;
    }
    // Help and apply have rules of their own for their files; for other commands the max_files
    // limit above is the one check on their number.
    if (command->command == kCommandHelp) return ParseHelp(command, line);
    if (command->command == kCommandApply) return CheckApplyFiles(command, line);
    return 1;
}

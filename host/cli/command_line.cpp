#include "host/cli/command_line.h"

#include "host/base/report.h"
#include "host/cli/command_table.h"
#include "host/codecs/image_formats.h"
#include "platform/platform.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

constexpr int32_t kMaxThreads = 1024;

static int ParseComponent(const char* text, const char** end, int32_t* value)
{
    if (*text < '0' || *text > '9') return 0;
    char* stop = nullptr;
    long number = strtol(text, &stop, 10);
    if (stop - text > 3 || number > 255) return 0;
    *value = static_cast<int32_t>(number);
    *end = stop;
    return 1;
}

int ParseColor(const char* text, int32_t* red, int32_t* green, int32_t* blue)
{
    int32_t components[3];
    const char* p = text;
    for (int i = 0; i < 3; ++i) {
        if (!ParseComponent(p, &p, &components[i])) return 0;
        if (*p != (i < 2 ? ',' : '\0')) return 0;
        if (i < 2) ++p;
    }
    *red = components[0];
    *green = components[1];
    *blue = components[2];
    return 1;
}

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
    if (*text < '1' || *text > '9' || strlen(text) > 10) return 0;
    char* stop = nullptr;
    long long number = strtoll(text, &stop, 10);
    if (*stop != '\0' || number > largest) return 0;
    *value = static_cast<int32_t>(number);
    return 1;
}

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

// Stores the value of an option that takes one.
static int TakeOptionValue(const CommandDescription* command, const OptionDescription& option,
                           const char* value, HostCommandLine* line, const char** color)
{
    switch (option.bit) {
    case kOptionPlugin: line->plugin = value; return 1;
    case kOptionSettings: line->settings = value; return 1;
    case kOptionPattern:
        if (!IsPatternFileName(value))
            return UsageError(command, "--pattern wants a file name of 1 to 255 characters without a folder, not '%s'.",
                              value);
        line->pattern = value;
        return 1;
    case kOptionColor: *color = value; return 1;
    case kOptionOutDir: line->out_dir = value; return 1;
    case kOptionFormat:
        line->format = FormatOfOptionValue(value);
        if (line->format == kFormatNone)
            return UsageError(command, "--format wants png, bmp, jpg or tif, not '%s'.", value);
        return 1;
    case kOptionThreads:
        if (!ParseWholeNumber(value, kMaxThreads, &line->threads))
            return UsageError(command, "--threads wants a whole number from 1 to %d, not '%s'.", kMaxThreads, value);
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
        if (FormatOfFileName(value) != kFormatPng)
            return UsageError(command, "--sheet wants a file name ending in .png, not '%s'.", value);
        line->sheet = value;
        return 1;
    default: return 0;
    }
}

static void SetFlag(const OptionDescription& option, HostCommandLine* line)
{
    if (option.bit == kOptionStopOnError) line->stop_on_error = 1;
    if (option.bit == kOptionKeepGoing) line->stop_on_error = 0;
    if (option.bit == kOptionForce) line->force = 1;
    if (option.bit == kOptionKeepOrientation) line->keep_orientation = 1;
    if (option.bit == kOptionStrict) line->strict = 1;
}

// What the positional arguments of apply must be: IN OUT, or inputs with --out-dir.
static int CheckApplyFiles(const CommandDescription* command, HostCommandLine* line)
{
    if (line->out_dir) {
        if (line->file_count == 0) return UsageError(command, "apply needs at least one input image.");
        return 1;
    }
    if (line->format != kFormatNone)
        return UsageError(command, "--format goes with --out-dir; OUT's own extension gives its format.");
    if (line->file_count < 2)
        return UsageError(command, "apply needs an input and an output image, or --out-dir DIR.");
    if (line->file_count > 2)
        return UsageError(command, "several input images need --out-dir DIR for their outputs.");
    line->output = line->files[1];
    line->file_count = 1;
    return 1;
}

static int ParseHelp(const CommandDescription* help, HostCommandLine* line)
{
    line->command = kCommandHelp;
    line->help_topic = kCommandNone;
    if (line->file_count == 0) return 1;
    const CommandDescription* topic = FindCommand(line->files[0]);
    if (!topic) return UsageError(help, "unknown command '%s'.", line->files[0]);
    line->help_topic = topic->command;
    return 1;
}

int ParseCommandLine(int argc, char** argv, HostCommandLine* line)
{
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
    const CommandDescription* command = FindCommand(argv[0]);
    if (!command) return UsageError(nullptr, "unknown command '%s'.", argv[0]);
    line->command = command->command;
    line->files = argv + 1;

    unsigned given = 0;
    const char* color = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (!strcmp(argument, "--help") || !strcmp(argument, "-h")) {
            line->command = kCommandHelp;
            line->help_topic = command->command;
            return 1;
        }
        if (argument[0] != '-' || argument[1] == '\0') {
            if (command->max_files >= 0 && line->file_count == command->max_files)
                return UsageError(command, "unexpected argument '%s'.", argument);
            // Moved down over slots already read, so the files stay in order.
            argv[1 + line->file_count++] = argv[i];
            continue;
        }
        const OptionDescription* option = FindOption(argument);
        if (!option) return UsageError(command, "unknown option '%s'.", argument);
        if (!(command->options & option->bit))
            return UsageError(command, "option %s does not belong to %s.", argument, command->name);
        if (given & option->bit) return UsageError(command, "option %s is given twice.", argument);
        given |= option->bit;
        if (!option->value_name) {
            SetFlag(*option, line);
            continue;
        }
        if (i + 1 >= argc) return UsageError(command, "option %s needs a value.", argument);
        if (!TakeOptionValue(command, *option, argv[++i], line, &color)) return 0;
    }
    if ((given & kOptionKeepGoing) && (given & kOptionStopOnError))
        return UsageError(command, "--keep-going and --stop-on-error exclude each other.");
    if (color) {
        if (!ParseColor(color, &line->red, &line->green, &line->blue))
            return UsageError(command, "--color wants R,G,B with each component 0 to 255, not '%s'.", color);
        line->has_color = 1;
    }
    if (command->command == kCommandHelp) return ParseHelp(command, line);
    if (command->command == kCommandApply) return CheckApplyFiles(command, line);
    return 1;
}

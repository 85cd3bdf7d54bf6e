/*
 * Turns the arguments after the program name into one HostCommandLine, or prints a one-line
 * problem plus the usage to stderr and returns 0. ParseCommandLine finds the command in kCommands,
 * and that row then decides how many file names and which options the loop accepts. Color and
 * thread texts are only collected in the loop and are converted after it, once the whole line has
 * been read. No text is copied: the string fields of the result point into argv, which must
 * outlive it. On failure the result may be partly filled.
 */
#include "host/command_line.h"

#include "host/report.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Which options each command takes.
enum OptionBit : unsigned {
    // Each option is a separate bit, so a command's set of options fits in one mask.
    kOptionPlugin = 1,
    kOptionSettings = 2,
    kOptionPattern = 4,
    kOptionColor = 8,
    kOptionThreads = 16,
};

struct CommandDescription {
    const char* name;
    HostCommand command;
    int file_count;  // positional arguments
    unsigned options;
};

// ParseCommandLine tests an option's bit against the row's mask: config has 4 + 8 + 2 = 14, and 14
// & 1 is 0, so --plugin is refused there. No file_count may exceed 2, the size of the files array
// it fills. Help has no row because it is matched before the lookup.
static const CommandDescription kCommands[] = {
    {"title", kCommandTitle, 0, kOptionPlugin},
    {"apply", kCommandApply, 2, kOptionPlugin | kOptionSettings | kOptionThreads},
    {"config", kCommandConfig, 0, kOptionPattern | kOptionColor | kOptionSettings},
    {"options", kCommandOptions, 0, kOptionPlugin | kOptionSettings},
};

void PrintUsage(bool to_stderr)
{
    fputs("usage:\n"
          "  zqhost title [--plugin PATH]\n"
          "  zqhost apply IN OUT [--plugin PATH] [--settings DIR] [--threads N]\n"
          "  zqhost config [--pattern NAME] [--color R,G,B] [--settings DIR]\n"
          "  zqhost options [--plugin PATH] [--settings DIR]\n"
          "IN: a PNG, JPEG, BMP or TIFF image (or anything else the system can decode);\n"
          "OUT: .png, .bmp, .jpg, .jpeg, .tif or .tiff.\n"
          "--plugin defaults to ZQ_MESH.dll beside zqhost.exe, --settings to %APPDATA%\\zq_mesh\\.\n",
          to_stderr ? stderr : stdout);
}

static int ParseComponent(const char* text, const char** end, int32_t* value)
{
    // strtol would skip leading blanks and take a sign, so the first character must be a digit;
    // this also turns away empty text.
    if (*text < '0' || *text > '9') return 0;
    char* stop = nullptr;
    long number = strtol(text, &stop, 10);
    // At most three digits count, so "007" gives 7 but "0007" fails. A number too big for long
    // comes back as LONG_MAX and fails too.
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
        // A comma must follow the first two numbers and the end of the text the third: "1,2,3"
        // passes, "1,2" and "1,2,3,4" do not. The outputs are written only after all three pass.
        if (*p != (i < 2 ? ',' : '\0')) return 0;
        if (i < 2) ++p;
    }
    *red = components[0];
    *green = components[1];
    *blue = components[2];
    return 1;
}

// 1 … 1024 in plain decimal digits.
static int ParseThreadCount(const char* text, int* threads)
{
    if (*text < '0' || *text > '9') return 0;
    char* stop = nullptr;
    long number = strtol(text, &stop, 10);
    // Leading zeros are allowed here, so "0008" gives 8, while "8x" fails because strtol stops
    // before the end.
    if (*stop != '\0' || number < 1 || number > 1024) return 0;
    *threads = static_cast<int>(number);
    return 1;
}

int IsPatternFileName(const char* name)
{
    size_t length = strlen(name);
    if (length == 0 || length > 255) return 0;
    // The plug-in joins the name to its pattern folder: a folder part would
    // point it elsewhere.
    return strpbrk(name, "\\/:") == nullptr;
}

static int UsageError(const char* format, ...) ZQ_PRINTF_FORMAT(1, 2);

// The problem in one line, then the usage; 0 for the caller to return.
static int UsageError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    fputs("zqhost: ", stderr);
    vfprintf(stderr, format, arguments);
    fputc('\n', stderr);
    va_end(arguments);
    PrintUsage(true);
    return 0;
}

// Takes the value of option argv[*index] into *value.
static int TakeValue(int argc, char** argv, int* index, const char** value)
{
    if (*index + 1 >= argc) return UsageError("option %s needs a value.", argv[*index]);
    // A non-null value means an earlier occurrence, so every target must start out null.
    if (*value) return UsageError("option %s is given twice.", argv[*index]);
    *index += 1;
    *value = argv[*index];
    return 1;
}

int ParseCommandLine(int argc, char** argv, HostCommandLine* line)
{
    // Zeroing marks everything as not given: null texts, threads 0, has_color 0. TakeValue relies
    // on this to notice repeated options.
    memset(line, 0, sizeof *line);
    if (argc < 1) return UsageError("no command given.");
    if (!strcmp(argv[0], "help") || !strcmp(argv[0], "--help") || !strcmp(argv[0], "-h")) {
        line->command = kCommandHelp;
        return 1;
    }
    const CommandDescription* description = nullptr;
    for (const CommandDescription& candidate : kCommands)
        if (!strcmp(argv[0], candidate.name)) description = &candidate;
    if (!description) return UsageError("unknown command '%s'.", argv[0]);
    line->command = description->command;

    const char* files[2] = {nullptr, nullptr};
    int file_count = 0;
    const char* color = nullptr;
    const char* threads = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        unsigned bit = 0;
        const char** value = nullptr;
        if (!strcmp(argument, "--plugin")) {
            bit = kOptionPlugin;
            value = &line->plugin;
        } else if (!strcmp(argument, "--settings")) {
            bit = kOptionSettings;
            value = &line->settings;
        } else if (!strcmp(argument, "--pattern")) {
            bit = kOptionPattern;
            value = &line->pattern;
        } else if (!strcmp(argument, "--color")) {
            bit = kOptionColor;
            value = &color;
        } else if (!strcmp(argument, "--threads")) {
            bit = kOptionThreads;
            value = &threads;
        } else if (argument[0] == '-' && argument[1] == '-') {
            return UsageError("unknown option '%s'.", argument);
        } else {
            // This check also keeps the index below inside files. A command with file_count 0
            // rejects its first plain argument.
            if (file_count == description->file_count)
                return UsageError("unexpected argument '%s'.", argument);
            files[file_count++] = argument;
            continue;
        }
        // Tested before the value is taken, so a misplaced option is reported as such even when
        // its value is missing too.
        if (!(description->options & bit))
            return UsageError("option %s does not belong to this command.", argument);
        // TakeValue moves i onto the value, and the loop's own step then passes it.
        if (!TakeValue(argc, argv, &i, value)) return 0;
    }
    // The wording fits because apply is the only row with a nonzero file_count.
    if (file_count < description->file_count)
        return UsageError("%s needs an input and an output image.", description->name);
    line->input = files[0];
    line->output = files[1];

    if (color) {
        if (!ParseColor(color, &line->red, &line->green, &line->blue))
            return UsageError("--color wants R,G,B with each component 0 to 255, not '%s'.", color);
        // A separate flag is needed because 0,0,0 is a valid color.
        line->has_color = 1;
    }
    if (threads && !ParseThreadCount(threads, &line->threads))
        return UsageError("--threads wants a whole number from 1 to 1024, not '%s'.", threads);
    if (line->pattern && !IsPatternFileName(line->pattern))
        return UsageError("--pattern wants a file name of 1 to 255 characters without a folder, not '%s'.",
                          line->pattern);
    return 1;
}

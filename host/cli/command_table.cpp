/*
 * Holds the names, the option sets and the help text of zqhost's commands in two constant tables
 * joined by bits: an option row carries one OptionBit, a command row the mask of those it takes.
 * The lookups scan the tables from the top and return pointers into them, good for the whole run,
 * or null when no row matches. The usage printers walk the same tables, so a new row shows up in
 * the help without further code. They write to the stream the caller names and keep no state
 * between calls.
 */
#include "host/cli/command_table.h"

#include "host/codecs/image_formats.h"
#include "host/platform/host_platform.h"

#include <cstring>

// Rows stand in the order the usage lists them, which is not the order of the OptionBit values. A
// new option needs its own bit, a row here and that bit in the mask of each command that takes it;
// without the last, FindOption still finds it, but no command's usage shows it.
static const OptionDescription kOptions[] = {
    {"--out-dir", '\0', "DIR", kOptionOutDir, "write each input into DIR under its own name (made when missing)"},
    {"--format", '\0', "FORMAT", kOptionFormat,
     "png, bmp, jpg or tif: the format of the files written into DIR or to standard output"},
    {"--recursive", 'r', nullptr, kOptionRecursive,
     "take folders: the image files of each folder's tree, mirrored under DIR"},
    {"--pattern", '\0', "NAME", kOptionPattern,
     "the pattern: a file in the pattern folders (.bmp may be left out), or a BMP file's path"},
    {"--color", '\0', "COLOR", kOptionColor, "the fill colour: R,G,B (each 0 to 255), #RRGGBB, #RGB or a CSS name"},
    {"--force", '\0', nullptr, kOptionForce, "write a pattern name that is not in the pattern folders"},
    {"--no-clobber", 'n', nullptr, kOptionNoClobber, "leave an existing output as it is (skipped: exists)"},
    {"--shard", '\0', "K/N", kOptionShard,
     "do part K (0 to N-1) of N of the inputs, for N machines that share the work"},
    {"--dry-run", '\0', nullptr, kOptionDryRun, "print each input, its output and what would happen; write nothing"},
    {"--keep-going", '\0', nullptr, kOptionKeepGoing, "go on with the next file when one fails (the default)"},
    {"--stop-on-error", '\0', nullptr, kOptionStopOnError, "stop at the first file that fails"},
    {"--quiet", 'q', nullptr, kOptionQuiet, "print nothing but errors and the batch's summary"},
    {"--progress", '\0', nullptr, kOptionProgress,
     "draw the progress bar also when standard error is not a terminal"},
    {"--jobs", 'j', "N", kOptionJobs, "files of a batch at once, 1 to 1024 (default: one per core)"},
    {"--threads", '\0', "N", kOptionThreads,
     "threads that compress PNG and JPEG output, shared by the files at once (default: one per core)"},
    {"--quality", '\0', "N", kOptionQuality,
     "JPEG quality 1 to 100 (default: the input's own when it is a JPEG, else 92)"},
    {"--subsampling", '\0', "444|422|420", kOptionSubsampling,
     "JPEG chroma subsampling (default 444, so that one-pixel lines keep their colour)"},
    {"--compression", '\0', "none|lzw|deflate|packbits", kOptionCompression,
     "TIFF compression (default: the input's own when it is one of these, else none)"},
    {"--keep-orientation", '\0', nullptr, kOptionKeepOrientation,
     "lay the pattern on the pixels as stored and keep the EXIF orientation (default: turned upright first)"},
    {"--page", '\0', "N", kOptionPage, "the page of a multi-page TIFF to write into a one-page format (1 the first)"},
    {"--max-memory", '\0', "MIB", kOptionMaxMemory,
     "the most a reader may hold of a whole picture, in MiB (default: a quarter of the machine's memory)"},
    {"--strict", '\0', nullptr, kOptionStrict,
     "refuse an input with damaged data instead of passing over it with a note"},
    {"--sheet", '\0', "OUT.png", kOptionSheet, "draw every listed pattern into one PNG picture"},
    {"--plugin", '\0', "PATH", kOptionPlugin, kPluginOptionHelp},
    {"--settings", '\0', "DIR", kOptionSettings, kSettingsOptionHelp},
};

// Row order is the order of the printed list of commands. A line break in a synopsis starts a
// further usage line, while the about text is printed as it stands, so its line breaks have to be
// set by hand.
static const CommandDescription kCommands[] = {
    {"apply", kCommandApply, -1,
     kOptionOutDir | kOptionFormat | kOptionRecursive | kOptionPattern | kOptionColor | kOptionNoClobber |
         kOptionShard | kOptionDryRun | kOptionKeepGoing | kOptionStopOnError | kOptionQuiet | kOptionProgress |
         kOptionJobs | kOptionThreads | kOptionQuality | kOptionSubsampling | kOptionCompression |
         kOptionKeepOrientation | kOptionPage | kOptionMaxMemory | kOptionStrict | kOptionPlugin | kOptionSettings,
     "run the filter over image files",
     "zqhost apply IN OUT [options]\n"
     "zqhost apply IN... --out-dir DIR [--format FORMAT] [-r] [options]",
     "Reads each IN, told by its content, not its name, runs the filter over it\n"
     "and writes the result: to OUT, whose extension gives the format, or into\n"
     "DIR under the input's name, in the --format given, else in the input's own\n"
     "format when it is one written, else as PNG. IN may hold the wildcards * and\n"
     "? in its file name; with -r a folder (or a wildcard) takes the image files\n"
     "of its whole tree, mirrored under DIR. IN - reads standard input, OUT -\n"
     "writes standard output (give --format). An existing output is replaced\n"
     "unless -n is given. --pattern and --color apply to this run only: the\n"
     "settings file stays as it is. The exit status is 0 when no file failed.",
     1},
    {"config", kCommandConfig, 0, kOptionPattern | kOptionColor | kOptionForce | kOptionPlugin | kOptionSettings,
     "show or change the settings the plug-in reads",
     "zqhost config [--pattern NAME] [--color COLOR] [--force] [options]",
     "Without --pattern or --color, prints the settings; with them, writes them\n"
     "into the settings file, which the plug-in and its dialog read. A pattern\n"
     "name that is not a file in the pattern folders is refused unless --force;\n"
     "the settings hold a name, so a pattern of your own goes into your pattern\n"
     "folder rather than being given by its path.",
     0},
    {"patterns", kCommandPatterns, 0, kOptionSheet | kOptionColor | kOptionPlugin | kOptionSettings,
     "list the pattern files, or draw them all on a sheet",
     "zqhost patterns [--sheet OUT.png] [--color COLOR] [options]",
     "Lists the pattern files as the plug-in's dialog does (the folder's own\n"
     "order, at most 101), then those of your own pattern folder, each with its\n"
     "size, bits per pixel and share of ink pixels, or why the plug-in cannot\n"
     "read it; * marks the pattern of the settings. --sheet draws each one\n"
     "tiled in the fill colour (or --color).",
     0},
    {"options", kCommandOptions, 0, kOptionPlugin | kOptionSettings,
     "open the plug-in's set-up dialog",
     "zqhost options [options]",
     "Opens the dialog \"Muster\" of the plug-in; OK saves the settings.",
     0},
    {"title", kCommandTitle, 0, kOptionPlugin,
     "print the plug-in's menu title",
     "zqhost title [options]",
     "Prints the plug-in's menu title and the two numbers it reports with it.",
     0},
    {"help", kCommandHelp, 1, 0,
     "print the usage of a command",
     "zqhost help [COMMAND]",
     "Prints the usage of COMMAND, or without it the list of commands.",
     0},
};

// Compares the whole name, dashes included: "--color=red" and a shortened "--col" both give null,
// so a joined value must be cut off before the call. The answer does not depend on a command; that
// command's options mask tells whether it takes the option.
const OptionDescription* FindOption(const char* name)
{
    for (const OptionDescription& option : kOptions)
        if (!strcmp(name, option.name)) return &option;
    return nullptr;
}

const OptionDescription* FindShortOption(char letter)
{
    // Options without a short form hold '\0' there. The first test passes over them, or a letter
    // of '\0' would match the first such row, --out-dir.
    for (const OptionDescription& option : kOptions)
        if (option.short_name && option.short_name == letter) return &option;
    return nullptr;
}

// The match is exact and minds case. "help" is found like the other commands, but "version" gives
// null, as it has no row.
const CommandDescription* FindCommand(const char* name)
{
    for (const CommandDescription& command : kCommands)
        if (!strcmp(name, command.name)) return &command;
    return nullptr;
}

// Leads from the enum value in a parsed line back to its row. The value cannot serve as an index:
// kCommandApply is 4 but stands first in the table. kCommandNone and kCommandVersion have no row
// and give null, so test the result before use.
const CommandDescription* DescribeCommand(HostCommand command)
{
    for (const CommandDescription& description : kCommands)
        if (description.command == command) return &description;
    return nullptr;
}

void PrintCommandList(FILE* to)
{
    fprintf(to,
            "usage: zqhost COMMAND [ARGUMENTS]\n"
            "Runs the filter plug-in %s as an image editor does.\n"
            "commands:\n",
            kPluginFileName);
    // The longest name, "patterns", takes 8 of the 10 columns; a name of more than 10 would push
    // its summary out of line.
    for (const CommandDescription& command : kCommands)
        fprintf(to, "  %-10s %s\n", command.name, command.summary);
    fputs("\"zqhost help COMMAND\" prints the usage of one, \"zqhost --version\" the version.\n", to);
}

// The formats as the table of formats has them, so that the usage tells what
// this build reads and writes.
static void PrintFormats(FILE* to)
{
    char read[kFormatListSize];
    char written[kFormatListSize];
    ListFormats(kListReadFormats, read);
    ListFormats(kListWrittenExtensions, written);
    fprintf(to, "This build reads %s files and writes %s.\n", read, written);
}

// Width of the left column in the options list, just enough for "--keep-orientation" (18
// characters). Longer entries such as "--subsampling 444|422|420" (25) are not cut; their help
// text only starts further right.
constexpr int kOptionColumn = 18;

void PrintCommandUsage(const CommandDescription& command, FILE* to)
{
    // Each synopsis line gets a lead of seven characters, "usage: " for the first and blanks after
    // it, so that the two forms of apply stand one under the other.
    const char* line = command.synopsis;
    const char* lead = "usage: ";
    while (*line) {
        size_t length = strcspn(line, "\n");
        fprintf(to, "%s%.*s\n", lead, static_cast<int>(length), line);
        lead = "       ";
        // Steps over the newline only where there is one. On the last line line[length] is the
        // NUL, and the loop has to stop on it, not pass it.
        line += length + (line[length] == '\n');
    }
    fprintf(to, "%s\n", command.about);
    if (command.lists_formats) PrintFormats(to);
    int heading = 0;
    int takes_values = 0;
    for (const OptionDescription& option : kOptions) {
        // An option with null help is still accepted by the lookups but stays out of the list.
        if (!(command.options & option.bit) || !option.help) continue;
        // The heading waits for the first option really listed, so that "help", whose mask is 0,
        // prints no empty options part.
        if (!heading) fputs("options:\n", to);
        heading = 1;
        // Counted after the skip above, so the closing note on '=' appears only when a listed
        // option takes a value.
        takes_values |= option.value_name != nullptr;
        char left[64];
        char short_form[8] = "";
        if (option.short_name) snprintf(short_form, sizeof short_form, "-%c, ", option.short_name);
        // Jobs becomes "-j, --jobs N", strict just "--strict". The longest entry, --compression
        // with its choices, has 39 characters and fits; snprintf would cut one of 64 or more.
        snprintf(left, sizeof left, "%s%s%s%s", short_form, option.name, option.value_name ? " " : "",
                 option.value_name ? option.value_name : "");
        fprintf(to, "  %-*s  %s\n", kOptionColumn, left, option.help);
    }
    if (takes_values) fputs("An option's value may also follow it after '=' (--name=VALUE); -- ends the options.\n", to);
}

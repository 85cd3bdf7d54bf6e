#include "host/cli/command_table.h"

#include "host/platform/host_platform.h"

#include <cstring>

static const OptionDescription kOptions[] = {
    {"--out-dir", "DIR", kOptionOutDir, "write each input into DIR under its own name (made when missing)"},
    {"--format", "FORMAT", kOptionFormat, "png, bmp, jpg or tif: the format of the files written into DIR"},
    {"--pattern", "NAME", kOptionPattern, "the pattern file: a name in the zq_mesh folder beside the plug-in"},
    {"--color", "R,G,B", kOptionColor, "the fill colour, each component 0 to 255"},
    {"--force", nullptr, kOptionForce, "write a pattern name that is not in the pattern folder"},
    {"--keep-going", nullptr, kOptionKeepGoing, "go on with the next file when one fails (the default)"},
    {"--stop-on-error", nullptr, kOptionStopOnError, "stop at the first file that fails"},
    {"--threads", "N", kOptionThreads, "threads that compress PNG output (default: one per core)"},
    {"--quality", "N", kOptionQuality, "JPEG quality 1 to 100 (default: the input's own when it is a JPEG, else 92)"},
    {"--subsampling", "444|422|420", kOptionSubsampling,
     "JPEG chroma subsampling (default 444, so that one-pixel lines keep their colour)"},
    {"--compression", "none|lzw|deflate|packbits", kOptionCompression,
     "TIFF compression (default: the input's own when it is one of these, else none)"},
    {"--keep-orientation", nullptr, kOptionKeepOrientation,
     "lay the pattern on the pixels as stored and keep the EXIF orientation (default: turned upright first)"},
    {"--page", "N", kOptionPage, "the page of a multi-page TIFF to write into a one-page format (1 the first)"},
    {"--max-memory", "MIB", kOptionMaxMemory,
     "the most a reader may hold of a whole picture, in MiB (default: a quarter of the machine's memory)"},
    {"--strict", nullptr, kOptionStrict, "refuse an input with damaged data instead of passing over it with a note"},
    {"--sheet", "OUT.png", kOptionSheet, "draw every listed pattern into one PNG picture"},
    {"--plugin", "PATH", kOptionPlugin, kPluginOptionHelp},
    {"--settings", "DIR", kOptionSettings, kSettingsOptionHelp},
};

static const CommandDescription kCommands[] = {
    {"apply", kCommandApply, -1,
     kOptionOutDir | kOptionFormat | kOptionPattern | kOptionColor | kOptionKeepGoing | kOptionStopOnError |
         kOptionThreads | kOptionQuality | kOptionSubsampling | kOptionCompression | kOptionKeepOrientation |
         kOptionPage | kOptionMaxMemory | kOptionStrict | kOptionPlugin | kOptionSettings,
     "run the filter over image files",
     "zqhost apply IN OUT [options]\n"
     "zqhost apply IN... --out-dir DIR [--format FORMAT] [options]",
     "Reads each IN (PNG, JPEG, BMP or TIFF, told by its content, not its name),\n"
     "runs the filter over it and writes the result: to OUT, whose extension\n"
     "(.png, .bmp, .jpg, .jpeg, .tif, .tiff) gives the format, or into DIR under\n"
     "the input's name, in the --format given, else in the input's own format\n"
     "when it is one of those, else as PNG. IN may hold the wildcards * and ? in\n"
     "its file name. --pattern and --color apply to this run only: the settings\n"
     "file stays as it is. The exit status is 0 only when every file was written."},
    {"config", kCommandConfig, 0, kOptionPattern | kOptionColor | kOptionForce | kOptionPlugin | kOptionSettings,
     "show or change the settings the plug-in reads",
     "zqhost config [--pattern NAME] [--color R,G,B] [--force] [options]",
     "Without --pattern or --color, prints the settings; with them, writes them\n"
     "into the settings file, which the plug-in and its dialog read. A pattern\n"
     "name that is not a file in the pattern folder is refused unless --force."},
    {"patterns", kCommandPatterns, 0, kOptionSheet | kOptionColor | kOptionPlugin | kOptionSettings,
     "list the pattern files, or draw them all on a sheet",
     "zqhost patterns [--sheet OUT.png] [--color R,G,B] [options]",
     "Lists the pattern files as the plug-in's dialog does (the folder's own\n"
     "order, at most 101), each with its size, bits per pixel and share of ink\n"
     "pixels, or why the plug-in cannot read it; * marks the pattern of the\n"
     "settings. --sheet draws each one tiled in the fill colour (or --color)."},
    {"options", kCommandOptions, 0, kOptionPlugin | kOptionSettings,
     "open the plug-in's set-up dialog",
     "zqhost options [options]",
     "Opens the dialog \"Muster\" of the plug-in; OK saves the settings."},
    {"title", kCommandTitle, 0, kOptionPlugin,
     "print the plug-in's menu title",
     "zqhost title [options]",
     "Prints the plug-in's menu title and the two numbers it reports with it."},
    {"help", kCommandHelp, 1, 0,
     "print the usage of a command",
     "zqhost help [COMMAND]",
     "Prints the usage of COMMAND, or without it the list of commands."},
};

const OptionDescription* FindOption(const char* name)
{
    for (const OptionDescription& option : kOptions)
        if (!strcmp(name, option.name)) return &option;
    return nullptr;
}

const CommandDescription* FindCommand(const char* name)
{
    for (const CommandDescription& command : kCommands)
        if (!strcmp(name, command.name)) return &command;
    return nullptr;
}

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
    for (const CommandDescription& command : kCommands)
        fprintf(to, "  %-10s %s\n", command.name, command.summary);
    fputs("\"zqhost help COMMAND\" prints the usage of one, \"zqhost --version\" the version.\n", to);
}

void PrintCommandUsage(const CommandDescription& command, FILE* to)
{
    const char* line = command.synopsis;
    const char* lead = "usage: ";
    while (*line) {
        size_t length = strcspn(line, "\n");
        fprintf(to, "%s%.*s\n", lead, static_cast<int>(length), line);
        lead = "       ";
        line += length + (line[length] == '\n');
    }
    fprintf(to, "%s\n", command.about);
    int heading = 0;
    for (const OptionDescription& option : kOptions) {
        if (!(command.options & option.bit) || !option.help) continue;
        if (!heading) fputs("options:\n", to);
        heading = 1;
        char left[32];
        snprintf(left, sizeof left, "%s%s%s", option.name, option.value_name ? " " : "",
                 option.value_name ? option.value_name : "");
        fprintf(to, "  %-18s %s\n", left, option.help);
    }
}

// zqhost config: shows or changes the settings file the plug-in reads.
#include "host/base/exit_codes.h"
#include "host/base/folders.h"
#include "host/base/printable_text.h"
#include "host/base/report.h"
#include "host/cli/settings_options.h"
#include "host/commands/commands.h"
#include "host/patterns/pattern_choice.h"
#include "host/platform/file_facts.h"
#include "plugin/settings.h"

#include <cstdio>
#include <cstring>
#include <string>

static void PrintSettings(const char* path, int file_exists)
{
    // A hand-made file may hold no NUL in the name field: its first 255 bytes count.
    const std::string name = PrintableText(mesh_settings.pattern_name, sizeof mesh_settings.pattern_name - 1);
    printf("settings: %s%s\n", PrintableText(path).c_str(), file_exists ? "" : " (no file yet: defaults)");
    printf("pattern: %s\n", name.c_str());
    printf("color: %d,%d,%d\n", mesh_settings.red, mesh_settings.green, mesh_settings.blue);
}

// Why the settings file could not be written.
static const char* WhySettingsUnwritable(const char* path)
{
    return IsReadOnlyFile(path) ? "it is read-only" : "the folder is not writable";
}

// A pattern name must be a file in the pattern folder beside the plug-in or
// in the user's own (NAME.bmp for a NAME without an extension), unless
// --force says otherwise; choice gets the name written.
static int CheckPatternGiven(const HostCommandLine& line, PatternChoice* choice)
{
    if (!line.pattern) return kExitOk;
    char plugin_path[kPathSize];
    if (!ResolvePluginPath(line.plugin, plugin_path)) return kExitPluginMissing;
    UsePluginFolder(plugin_path);
    if (FindPattern(line.pattern, choice)) return kExitOk;
    if (line.force) {
        ForcedPatternName(line.pattern, choice);
        return kExitOk;
    }
    ReportPatternNotFound(line.pattern, "; --force writes the name all the same.");
    return kExitUsage;
}

int RunConfig(const HostCommandLine& line)
{
    int changes = ChangesSettings(line);
    PatternChoice choice = {};
    int status = CheckPatternGiven(line, &choice);
    if (status != kExitOk) return status;
    char settings_dir[kPathSize];
    if (!ResolveSettingsDir(line.settings, changes, settings_dir)) return kExitSettings;
    char path[kPathSize];
    BuildPath(path, settings_dir, kSettingsFileName);

    // Loading first keeps the bytes this command does not set (the reserved
    // word, the rest of the name field) as the file holds them.
    LoadSettings(settings_dir);
    if (changes) {
        SetSettingsFromLine(line, line.pattern ? choice.name : nullptr);
        if (!SaveSettings(settings_dir)) {
            ReportError("cannot write the settings file '%s': %s.", path, WhySettingsUnwritable(path));
            return kExitSettings;
        }
    }
    PrintSettings(path, PathExists(path));
    if (changes && choice.source[0])
        ReportNote("'%s' is in your own pattern folder: zqhost apply finds it there; the plug-in's dialog and other "
                   "hosts look in its own folder only.", choice.name);
    return kExitOk;
}

// zqhost patterns: the pattern files as the plug-in's dialog lists them, and
// a sheet of all of them.
#include "host/base/exit_codes.h"
#include "host/base/folders.h"
#include "host/base/printable_text.h"
#include "host/base/report.h"
#include "host/commands/commands.h"
#include "host/patterns/pattern_files.h"
#include "host/patterns/pattern_listing.h"
#include "host/patterns/pattern_sheet.h"
#include "host/platform/interrupts.h"
#include "host/platform/sheet_text.h"
#include "pattern/library.h"
#include "plugin/settings.h"

#include <cstdio>

static int WriteSheet(const HostCommandLine& line)
{
    SheetTile tiles[kMaxPatterns];
    for (int32_t i = 0; i < pattern_library.count; ++i) {
        const char* name = pattern_library.name_table[i];
        tiles[i] = {name, IsPatternOfSettings(name), 0};
    }
    int32_t red = line.has_color ? line.red : mesh_settings.red;
    int32_t green = line.has_color ? line.green : mesh_settings.green;
    int32_t blue = line.has_color ? line.blue : mesh_settings.blue;
    if (!WritePatternSheet(line.sheet, tiles, pattern_library.count, red, green, blue)) return kExitOutputImage;
    printf("sheet: %s\n", PrintableText(line.sheet).c_str());
    return kExitOk;
}

int RunPatterns(const HostCommandLine& line)
{
    // The sheet is an output as apply's are: Ctrl+C ends the run with its
    // status and takes the unfinished file with it.
    if (line.sheet) WatchInterrupts(nullptr);
    char plugin_path[kPathSize];
    if (!ResolvePluginPath(line.plugin, plugin_path)) return kExitPluginMissing;
    UsePluginFolder(plugin_path);
    char settings_dir[kPathSize];
    if (!ResolveSettingsDir(line.settings, 0, settings_dir)) return kExitSettings;
    LoadSettings(settings_dir);
    char folder[kPathSize];
    PatternFolderPath(folder, "");
    if (!BuildPatternLibrary(folder) || pattern_library.count == 0) {
        FreePatternLibrary();
        ReportError("no pattern files in %s: put *.bmp files there.", folder);
        return kExitNoPatterns;
    }
    char settings_file[kPathSize];
    BuildPath(settings_file, settings_dir, kSettingsFileName);
    PrintPatternListing(settings_file);
    int status = line.sheet ? WriteSheet(line) : kExitOk;
    FreePatternLibrary();
    return status;
}

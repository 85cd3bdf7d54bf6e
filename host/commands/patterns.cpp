// zqhost patterns: the pattern files as the plug-in's dialog lists them, then
// those of the user's own pattern folder, and a sheet of all of them.
#include "host/base/exit_codes.h"
#include "host/base/folders.h"
#include "host/base/printable_text.h"
#include "host/base/report.h"
#include "host/commands/commands.h"
#include "host/patterns/pattern_choice.h"
#include "host/patterns/pattern_listing.h"
#include "host/patterns/pattern_sheet.h"
#include "host/platform/interrupts.h"
#include "host/platform/sheet_text.h"
#include "plugin/settings.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

static int WriteSheet(const HostCommandLine& line, const PatternFolderList& shipped, const PatternFolderList& own)
{
    std::vector<std::string> paths;
    std::vector<SheetTile> tiles;
    for (const PatternFolderList* list : {&shipped, &own})
        for (const std::string& name : list->names) paths.push_back(list->folder + name);
    int marked = 0;
    size_t index = 0;
    for (const PatternFolderList* list : {&shipped, &own}) {
        for (const std::string& name : list->names) {
            // Marked where the plug-in takes it from, as the listing does.
            int selected = !marked && IsPatternOfSettings(name.c_str());
            marked |= selected;
            tiles.push_back({name.c_str(), paths[index++].c_str(), selected, 0});
        }
    }
    int32_t red = line.has_color ? line.red : mesh_settings.red;
    int32_t green = line.has_color ? line.green : mesh_settings.green;
    int32_t blue = line.has_color ? line.blue : mesh_settings.blue;
    if (!WritePatternSheet(line.sheet, tiles.data(), static_cast<int32_t>(tiles.size()), red, green, blue))
        return kExitOutputImage;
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
    PatternFolderList shipped;
    PatternFolderList own;
    ListPatternFolders(&shipped, &own);
    // The plug-in's own folder decides: without it the dialog has nothing.
    if (shipped.names.empty()) {
        ReportError("no pattern files in %s: put *.bmp files there.", shipped.folder.c_str());
        return kExitNoPatterns;
    }
    char settings_file[kPathSize];
    BuildPath(settings_file, settings_dir, kSettingsFileName);
    PrintPatternListing(shipped, own, settings_file);
    return line.sheet ? WriteSheet(line, shipped, own) : kExitOk;
}

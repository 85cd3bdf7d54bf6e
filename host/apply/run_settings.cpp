#include "host/apply/run_settings.h"

#include "host/base/path_text.h"
#include "host/base/report.h"
#include "host/platform/interrupts.h"
#include "host/platform/run_folder.h"
#include "plugin/module.h"
#include "plugin/settings.h"

#include <cstring>

static char run_folder[kPathSize];  // ends in the separator; empty when there is none

// Also the interrupt's cleanup, which runs holding the interrupt lock.
static void RemoveRunSettings()
{
    if (!run_folder[0]) return;
    RemoveRunFolder(run_folder);
    run_folder[0] = '\0';
}

int BeginRunSettings(char (&dir)[kPathSize])
{
    WatchInterrupts(RemoveRunSettings);
    HoldInterrupts();
    int made = MakeRunFolder(run_folder);
    if (made && !SaveSettings(run_folder)) {
        ReportError("cannot write the run's settings into '%s'.", run_folder);
        RemoveRunSettings();
        made = 0;
    }
    if (!made) run_folder[0] = '\0';
    ReleaseInterrupts();
    if (made) BuildPath(dir, run_folder, "");
    return made;
}

int PlacePatternInRun(const char* plugin_given, const char* source, const char* name, char (&run_plugin)[kPathSize])
{
    // The given path may be run_plugin itself.
    char plugin_path[kPathSize];
    char pattern_folder[kPathSize];
    char pattern_path[kPathSize];
    if (!BuildPath(plugin_path, plugin_given, "") || !BuildPath(run_plugin, run_folder, FileNameOf(plugin_path)) ||
        !BuildPath(pattern_path, run_folder, kPatternFolder, name)) {
        ReportError("the run's folder '%s' is too long for the plug-in and its pattern '%s'.", run_folder, name);
        return 0;
    }
    // The pattern folder's name without its separator.
    char folder_name[sizeof kPatternFolder];
    memcpy(folder_name, kPatternFolder, sizeof kPatternFolder - 2);
    folder_name[sizeof kPatternFolder - 2] = '\0';
    // Made while the interrupt lock is held, so that an interrupt removes
    // all of it or finds none of it.
    HoldInterrupts();
    int placed = PlaceFileInRunFolder(plugin_path, run_plugin) &&
                 MakeRunSubfolder(run_folder, folder_name, pattern_folder) &&
                 PlaceFileInRunFolder(source, pattern_path);
    ReleaseInterrupts();
    return placed;
}

void EndRunSettings()
{
    HoldInterrupts();
    RemoveRunSettings();
    ReleaseInterrupts();
}

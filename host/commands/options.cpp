// zqhost options: the plug-in's set-up dialog, where the build has one.
#include "host/base/exit_codes.h"
#include "host/base/folders.h"
#include "host/base/report.h"
#include "host/commands/commands.h"
#include "host/platform/host_platform.h"
#include "host/platform/options_dialog.h"
#include "host/platform/plugin_loader.h"
#include "host/platform/system_folders.h"
#include "plugin/module.h"

// Natively there is no dialog: the library has no FilterOption, and the
// status is that of an export missing. The branch not taken is not compiled
// into the program, so the native build needs no ShowOptionsDialog.
int RunOptions(const HostCommandLine& line)
{
    if constexpr (!kHostShowsDialogs) {
        (void)line;
        ReportError("the set-up dialog needs the Windows build of zqhost and the plug-in; here "
                    "\"zqhost config --pattern NAME --color R,G,B\" sets what it sets.");
        return kExitExportMissing;
    } else {
        char plugin_path[kPathSize];
        char settings_dir[kPathSize];
        HostPlugin plugin;
        if (!ResolvePluginPath(line.plugin, plugin_path)) return kExitPluginMissing;
        if (!LoadHostPlugin(plugin_path, &plugin)) return kExitPluginMissing;
        auto options = reinterpret_cast<FilterOptionProc>(FindPluginExport(plugin, "FilterOption"));
        if (!options) {
            UnloadHostPlugin(&plugin);
            return kExitExportMissing;
        }
        // The dialog saves into the folder on OK, so it must exist.
        if (!ResolveSettingsDir(line.settings, 1, settings_dir)) {
            UnloadHostPlugin(&plugin);
            return kExitSettings;
        }
        int result = 0;
        int shown = ShowOptionsDialog(options, settings_dir, &result);
        UnloadHostPlugin(&plugin);
        if (!shown) return kExitFailure;
        if (!result) {
            int folder_length = static_cast<int>(FolderLengthOf(plugin.path));
            ReportError("the plug-in found no pattern files: put *.bmp files in %.*s%s beside it.",
                        folder_length, plugin.path, kPatternFolder);
            return kExitNoPatterns;
        }
        return kExitOk;
    }
}

// zqhost title: the plug-in's menu title and the two numbers it reports.
#include "host/base/exit_codes.h"
#include "host/base/folders.h"
#include "host/commands/commands.h"
#include "host/platform/plugin_loader.h"

#include <cstdio>

int RunTitle(const HostCommandLine& line)
{
    char path[kPathSize];
    HostPlugin plugin;
    if (!ResolvePluginPath(line.plugin, path) || !LoadHostPlugin(path, &plugin))
        return kExitPluginMissing;
    auto get_title = reinterpret_cast<FilterGetTitleProc>(FindPluginExport(plugin, "FilterGetTitle"));
    if (!get_title) {
        UnloadHostPlugin(&plugin);
        return kExitExportMissing;
    }
    // The plug-in writes at most 250 bytes, its NUL included.
    char title[256] = {};
    int32_t first_number = 0;
    int32_t second_number = 0;
    get_title(nullptr, title, &first_number, &second_number);
    title[sizeof title - 1] = '\0';
    printf("%s\n%d %d\n", title, first_number, second_number);
    UnloadHostPlugin(&plugin);
    return kExitOk;
}

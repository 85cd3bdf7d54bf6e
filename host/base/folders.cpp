// The plug-in and settings folders as both hosts resolve them.
#include "host/base/folders.h"

#include "host/base/path_text.h"
#include "host/base/report.h"
#include "host/platform/system_folders.h"
#include "plugin/module.h"
#include "plugin/settings.h"

#include <cstring>

static_assert(sizeof kSettingsFileName == sizeof "zq_mesh.dat", "settings file name length");

int UsePluginFolder(const char* plugin_path)
{
    size_t folder_length = FolderLengthOf(plugin_path);
    if (folder_length >= kPathSize) return 0;
    // A bare file name (only natively, where paths stay as given) lies in the
    // current folder, which the plug-in's loader also takes it from.
    if (folder_length == 0) return BuildPath(module_dir, kCurrentFolder, "");
    memcpy(module_dir, plugin_path, folder_length);
    module_dir[folder_length] = '\0';
    return 1;
}

int ResolvePluginPath(const char* given, char (&path)[kPathSize])
{
    if (!given) return DefaultPluginPath(path);
    if (FullPathOf(given, path)) return 1;
    ReportError("the plug-in path '%s' is too long (at most %u characters).", given,
                static_cast<unsigned>(kPathSize - 1));
    return 0;
}

// create: 1 makes the folder when missing, 0 only the default one, -1 none.
static int SettingsDirOf(const char* given, int create, char (&dir)[kPathSize])
{
    char full[kPathSize];
    if (given) {
        if (!FullPathOf(given, full)) {
            ReportError("the settings folder '%s' is too long (at most %u characters).", given,
                        static_cast<unsigned>(kSettingsDirMaxLength));
            return 0;
        }
    } else {
        if (!DefaultSettingsFolder(full)) return 0;
        create = create >= 0;
    }
    size_t length = strlen(full);
    const char separator[2] = {length > 0 && full[length - 1] == kPathSeparator ? '\0' : kPathSeparator, '\0'};
    if (!BuildPath(dir, full, separator) || strlen(dir) > kSettingsDirMaxLength) {
        ReportError("the settings folder '%s' is too long (at most %u characters).", full,
                    static_cast<unsigned>(kSettingsDirMaxLength));
        return 0;
    }
    if (create > 0 && !EnsureFolder(dir, "settings folder", 1)) return 0;
    return 1;
}

int ResolveSettingsDir(const char* given, int create, char (&dir)[kPathSize])
{
    return SettingsDirOf(given, create ? 1 : 0, dir);
}

int LookUpSettingsDir(const char* given, char (&dir)[kPathSize]) { return SettingsDirOf(given, -1, dir); }

// zqhost config: shows or changes the settings file the plug-in reads.
#include "host/commands.h"
#include "host/exit_codes.h"
#include "host/folders.h"
#include "host/report.h"
#include "plugin/settings.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

static void PrintSettings(const char* path, int file_exists)
{
    const char* name = mesh_settings.pattern_name;
    // A hand-made file may hold no NUL in the name field: its first 255 bytes count.
    int name_length = static_cast<int>(strnlen(name, sizeof mesh_settings.pattern_name - 1));
    printf("settings: %s%s\n", path, file_exists ? "" : " (no file yet: defaults)");
    printf("pattern: %.*s\n", name_length, name);
    printf("color: %d,%d,%d\n", mesh_settings.red, mesh_settings.green, mesh_settings.blue);
}

int RunConfig(const HostCommandLine& line)
{
    int changes = line.pattern != nullptr || line.has_color;
    char settings_dir[kPathSize];
    if (!ResolveSettingsDir(line.settings, changes, settings_dir)) return kExitSettings;
    char path[kPathSize];
    BuildPath(path, settings_dir, kSettingsFileName);

    // Loading first keeps the bytes this command does not set (the reserved
    // word, the rest of the name field) as the file holds them.
    LoadSettings(settings_dir);
    if (changes) {
        if (line.pattern) memcpy(mesh_settings.pattern_name, line.pattern, strlen(line.pattern) + 1);
        if (line.has_color) {
            mesh_settings.red = line.red;
            mesh_settings.green = line.green;
            mesh_settings.blue = line.blue;
        }
        if (!SaveSettings(settings_dir)) {
            ReportError("cannot write the settings file '%s': %s.", path,
                        GetFileAttributesA(path) & FILE_ATTRIBUTE_READONLY
                            ? "it is read-only"
                            : "the folder is not writable");
            return kExitSettings;
        }
    }
    PrintSettings(path, GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES);
    return kExitOk;
}

#include "plugin/settings.h"

#include "platform/platform.h"
#include "plugin/module.h"

#include <cstring>

MeshSettings mesh_settings = {};

static void SetDefaultSettings()
{
    memset(&mesh_settings, 0, sizeof mesh_settings);
    memcpy(mesh_settings.pattern_name, kDefaultPatternName, sizeof kDefaultPatternName);
}

int LoadSettings(const char* settings_dir)
{
    char path[kPathSize];
    FileHandle file = kNoFile;
    if (BuildPath(path, settings_dir, kSettingsFileName)) file = OpenRecordFile(path, 1);
    if (file == kNoFile) {
        SetDefaultSettings();
        return 1;
    }
    // A short file replaces only the bytes it holds; the rest keeps its value.
    ReadRecordFile(file, &mesh_settings, sizeof mesh_settings);
    CloseRecordFile(file);
    return 1;
}

int SaveSettings(const char* settings_dir)
{
    char path[kPathSize];
    if (!BuildPath(path, settings_dir, kSettingsFileName)) return 0;
    return ReplaceRecordFile(path, &mesh_settings, sizeof mesh_settings);
}

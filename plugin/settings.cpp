#include "plugin/settings.h"

#include "platform/paths.h"
#include "platform/platform.h"

#include <cstring>

MeshSettings mesh_settings = {};

static void SetDefaultSettings()
{
    memset(&mesh_settings, 0, sizeof mesh_settings);
    memcpy(mesh_settings.pattern_name, kDefaultPatternName, sizeof kDefaultPatternName);
}

// "zq_mesh.dat" in settings_dir; 0 when the joined path does not fit, and when
// no folder is given, which is no file at all rather than one in the current
// folder (as for the custom colours).
static int SettingsPath(char (&path)[kPathSize], const char* settings_dir)
{
    return BuildPathInFolder(path, settings_dir, kSettingsFileName);
}

int LoadSettings(const char* settings_dir)
{
    // Every load starts from the defaults, so that what a run uses depends on
    // its own folder alone: a short file replaces only the bytes it holds,
    // and the rest are the defaults, never what an earlier load left.
    SetDefaultSettings();
    char path[kPathSize];
    FileHandle file = kNoFile;
    if (SettingsPath(path, settings_dir)) file = OpenRecordFile(path, 1);
    if (file == kNoFile) return 1;
    ReadRecordFile(file, &mesh_settings, sizeof mesh_settings);
    CloseRecordFile(file);
    return 1;
}

int SaveSettings(const char* settings_dir)
{
    char path[kPathSize];
    if (!SettingsPath(path, settings_dir)) return 0;
    return ReplaceRecordFile(path, &mesh_settings, sizeof mesh_settings);
}

/*
 * Settles where the host finds the plug-in file and the settings folder, as paths bounded by
 * kPathSize. A given path is made absolute; a missing one is replaced by a default beside the
 * running program or under the user's application data. Results go into the caller's buffer,
 * except that UsePluginFolder sets the shared module_dir, which needs a path with a backslash in
 * it. Functions return 1 or 0, and the two Resolve functions have already reported the reason when
 * they return 0.
 */
#include "host/folders.h"

#include "host/report.h"
#include "plugin/settings.h"

#include <windows.h>
#include <shlobj.h>

#include <cstring>

// kSettingsDirMaxLength is computed from this literal, so a settings file name of another length
// would make that limit wrong.
static_assert(sizeof kSettingsFileName == sizeof "zq_mesh.dat", "settings file name length");

constexpr char kPluginFileName[] = "ZQ_MESH.dll";
constexpr char kSettingsFolderName[] = "zq_mesh";

size_t FolderLengthOf(const char* path)
{
    // For "C:\fx\a.dll" the last backslash is at index 5, so the result is 6 and the folder part
    // is "C:\fx\". Forward slashes do not count.
    size_t length = 0;
    for (const char* p = path; *p; p = CharNextA(p))
        if (*p == '\\') length = static_cast<size_t>(p - path) + 1;
    return length;
}

int HostProgramDir(char (&dir)[kPathSize])
{
    char name[MAX_PATH + 1];
    DWORD length = GetModuleFileNameA(nullptr, name, MAX_PATH);
    // A truncated name returns the full buffer size, here MAX_PATH, so that value counts as
    // failure too.
    if (length == 0 || length >= MAX_PATH) return 0;
    size_t folder_length = FolderLengthOf(name);
    if (folder_length == 0) return 0;
    name[folder_length] = '\0';
    return BuildPath(dir, name, "");
}

int UsePluginFolder(const char* plugin_path)
{
    size_t folder_length = FolderLengthOf(plugin_path);
    if (folder_length == 0 || folder_length >= kPathSize) return 0;
    memcpy(module_dir, plugin_path, folder_length);
    module_dir[folder_length] = '\0';
    return 1;
}

// GetFullPathNameA also turns forward slashes into backslashes, so paths from
// a Linux shell under Wine come out in Windows form.
static int AbsolutePath(const char* given, char (&path)[kPathSize])
{
    // On success this is the length without the NUL; when the buffer is too small it is the size
    // needed with the NUL, so it is then above kPathSize - 1.
    DWORD length = GetFullPathNameA(given, kPathSize, path, nullptr);
    return length > 0 && length < kPathSize;
}

int ResolvePluginPath(const char* given, char (&path)[kPathSize])
{
    if (given) {
        if (AbsolutePath(given, path)) return 1;
        ReportError("the plug-in path '%s' is too long (at most %u characters).", given,
                    static_cast<unsigned>(kPathSize - 1));
        return 0;
    }
    char program_dir[kPathSize];
    if (HostProgramDir(program_dir) && BuildPath(path, program_dir, kPluginFileName)) return 1;
    ReportError("cannot tell the folder of zqhost.exe to find %s beside it.", kPluginFileName);
    return 0;
}

static int DefaultSettingsDir(char (&dir)[kPathSize])
{
    char app_data[MAX_PATH];
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                                SHGFP_TYPE_CURRENT, app_data))) {
        ReportError("cannot find the per-user application data folder; give --settings DIR.");
        return 0;
    }
    size_t length = strlen(app_data);
    const char* separator = length > 0 && app_data[length - 1] == '\\' ? "" : "\\";
    if (BuildPath(dir, app_data, separator, kSettingsFolderName)) return 1;
    ReportError("the settings folder '%s%s%s' is too long; give --settings DIR.", app_data,
                separator, kSettingsFolderName);
    return 0;
}

static int EnsureFolder(const char* dir)
{
    // Without its trailing backslash, so that a file of that name is seen.
    char bare[kPathSize];
    BuildPath(bare, dir, "");
    size_t length = strlen(bare);
    // A root such as "C:\" keeps its backslash, since "C:" alone means the current folder of that
    // drive.
    if (length > 3 && bare[length - 1] == '\\') bare[length - 1] = '\0';
    DWORD attributes = GetFileAttributesA(bare);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return 1;
        ReportError("the settings folder '%s' is a file.", dir);
        return 0;
    }
    // Creates missing parent folders as well. Another process may create the folder after the
    // check above, so "already exists" is success.
    int result = SHCreateDirectoryExA(nullptr, dir, nullptr);
    if (result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS) return 1;
    ReportError("cannot create the settings folder '%s': %s.", dir,
                DescribeSystemError(static_cast<unsigned long>(result)));
    return 0;
}

int ResolveSettingsDir(const char* given, int create, char (&dir)[kPathSize])
{
    char absolute[kPathSize];
    if (given) {
        if (!AbsolutePath(given, absolute)) {
            ReportError("the settings folder '%s' is too long (at most %u characters).", given,
                        static_cast<unsigned>(kSettingsDirMaxLength));
            return 0;
        }
    } else {
        if (!DefaultSettingsDir(absolute)) return 0;
        create = 1;
    }
    size_t length = strlen(absolute);
    const char* separator = length > 0 && absolute[length - 1] == '\\' ? "" : "\\";
    // The limit counts the added separator: a path of exactly kSettingsDirMaxLength characters
    // without a trailing backslash grows by one and is refused.
    if (!BuildPath(dir, absolute, separator) || strlen(dir) > kSettingsDirMaxLength) {
        ReportError("the settings folder '%s' is too long (at most %u characters).", absolute,
                    static_cast<unsigned>(kSettingsDirMaxLength));
        return 0;
    }
    if (create && !EnsureFolder(dir)) return 0;
    return 1;
}

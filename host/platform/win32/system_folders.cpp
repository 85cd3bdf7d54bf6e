// Folders with the Windows calls: full paths, the module's own file and the
// per-user application data folder.
#include "host/platform/system_folders.h"

#include "host/base/report.h"
#include "host/platform/host_platform.h"
#include "host/platform/system_error.h"

#include <windows.h>
#include <shlobj.h>

#include <cstring>

constexpr char kSettingsFolderName[] = "zq_mesh";

// The length up to and including the last backslash, or 0 when there is none: 5 for "C:\a\b.dll".
size_t FolderLengthOf(const char* path)
{
    size_t length = 0;
    // Steps by whole characters: in a double-byte code page the second byte of a character can
    // equal a backslash, and a bytewise search would cut the name there.
    for (const char* p = path; *p; p = CharNextA(p))
        if (*p == '\\') length = static_cast<size_t>(p - path) + 1;
    return length;
}

// GetFullPathNameA also turns forward slashes into backslashes, so paths from
// a Linux shell under Wine come out in Windows form.
int FullPathOf(const char* given, char (&path)[kPathSize])
{
    DWORD length = GetFullPathNameA(given, kPathSize, path, nullptr);
    // When the buffer is too small the call returns the size it needs, which is at least
    // kPathSize, so both that and 0 mean failure.
    return length > 0 && length < kPathSize;
}

// Folder of zqhost.exe with its trailing backslash.
static int HostProgramDir(char (&dir)[kPathSize])
{
    char name[MAX_PATH + 1];
    DWORD length = GetModuleFileNameA(nullptr, name, MAX_PATH);
    // A name that does not fit is cut and the size given is returned, so MAX_PATH here means an
    // incomplete path.
    if (length == 0 || length >= MAX_PATH) return 0;
    size_t folder_length = FolderLengthOf(name);
    if (folder_length == 0) return 0;
    name[folder_length] = '\0';
    return BuildPath(dir, name, "");
}

// Only puts the path together; whether a file is there shows when it is loaded.
int DefaultPluginPath(char (&path)[kPathSize])
{
    char program_dir[kPathSize];
    if (HostProgramDir(program_dir) && BuildPath(path, program_dir, kPluginFileName)) return 1;
    ReportError("cannot tell the folder of %s to find %s beside it.", kHostProgramName, kPluginFileName);
    return 0;
}

int DefaultSettingsFolder(char (&dir)[kPathSize])
{
    char app_data[MAX_PATH];
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                                SHGFP_TYPE_CURRENT, app_data))) {
        ReportError("cannot find the per-user application data folder; give --settings DIR.");
        return 0;
    }
    size_t length = strlen(app_data);
    // A folder such as "D:\" already ends in a backslash and gets no second one.
    const char* separator = length > 0 && app_data[length - 1] == '\\' ? "" : "\\";
    if (BuildPath(dir, app_data, separator, kSettingsFolderName)) return 1;
    ReportError("the settings folder '%s%s%s' is too long; give --settings DIR.", app_data,
                separator, kSettingsFolderName);
    return 0;
}

// Unlike DefaultSettingsFolder this neither creates the application data folder nor reports a
// failure, and its result ends in a backslash.
int OwnPatternFolder(char (&dir)[kPathSize])
{
    char app_data[MAX_PATH];
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, app_data))) return 0;
    size_t length = strlen(app_data);
    const char* separator = length > 0 && app_data[length - 1] == '\\' ? "" : "\\";
    return BuildPath(dir, app_data, separator, "zq_mesh\\patterns\\");
}

int EnsureFolder(const char* folder, const char* what, int)
{
    // Absolute (SHCreateDirectoryExA wants it so) and without its trailing
    // backslash, so that a file of that name is seen.
    char bare[MAX_PATH];
    DWORD length = GetFullPathNameA(folder, MAX_PATH, bare, nullptr);
    if (length == 0 || length >= MAX_PATH) {
        ReportError("the %s '%s' is too long.", what, folder);
        return 0;
    }
    // The root "C:\" has length 3 and keeps its backslash, because "C:" alone means the current
    // folder of that drive.
    if (length > 3 && bare[length - 1] == '\\') bare[length - 1] = '\0';
    DWORD attributes = GetFileAttributesA(bare);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return 1;
        ReportError("the %s '%s' is a file.", what, folder);
        return 0;
    }
    // Makes missing parent folders too, and returns its error code directly, so GetLastError is
    // not asked.
    int result = SHCreateDirectoryExA(nullptr, bare, nullptr);
    // Another process may have made the folder since the check above, which is as good as making
    // it here.
    if (result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS) return 1;
    ReportError("cannot make the %s '%s': %s.", what, folder, DescribeSystemError(static_cast<unsigned long>(result)));
    return 0;
}

// Folders natively: paths as the user gave them, the default plug-in found
// from the program's own file, the settings in the user's configuration
// folder as the XDG base directory rules name it.
#include "host/platform/system_folders.h"

#include "host/base/report.h"
#include "host/platform/host_platform.h"
#include "host/platform/posix/make_folders.h"
#include "host/platform/system_error.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

constexpr char kSettingsFolderName[] = "zq_mesh";
// Installed, zqhost is PREFIX/bin/zqhost and the library PREFIX/lib/zq_mesh/.
constexpr char kInstalledPluginPath[] = "lib/zq_mesh/";

size_t FolderLengthOf(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash ? static_cast<size_t>(slash - path) + 1 : 0;
}

int FullPathOf(const char* given, char (&path)[kPathSize])
{
    // An empty path names the current folder, as a wildcard's empty folder does.
    return BuildPath(path, given[0] ? given : ".", "");
}

static int IsRegularFile(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

int DefaultPluginPath(char (&path)[kPathSize])
{
    char program[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    char* slash = nullptr;
    if (length > 0 && static_cast<size_t>(length) < sizeof program - 1) {
        program[length] = '\0';
        slash = strrchr(program, '/');
    }
    if (!slash) {
        ReportError("cannot tell the folder of %s to find %s beside it.", kHostProgramName, kPluginFileName);
        return 0;
    }
    // Cut to zqhost's own folder; the one above it, with its slash, is the prefix.
    *slash = '\0';
    char* parent_slash = strrchr(program, '/');
    if (parent_slash) {
        char kept = parent_slash[1];
        parent_slash[1] = '\0';
        int fits = BuildPath(path, program, kInstalledPluginPath, kPluginFileName);
        parent_slash[1] = kept;
        if (fits && IsRegularFile(path)) return 1;
    }
    if (BuildPath(path, program, "/", kPluginFileName)) return 1;
    ReportError("the folder of %s, '%s', is too long to find %s beside it.", kHostProgramName, program,
                kPluginFileName);
    return 0;
}

// The user's home folder: $HOME, or the password database's when it is not set.
static const char* HomeFolder()
{
    const char* home = getenv("HOME");
    if (home && home[0]) return home;
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir && user->pw_dir[0] ? user->pw_dir : nullptr;
}

int DefaultSettingsFolder(char (&dir)[kPathSize])
{
    // The base directory rules take $XDG_CONFIG_HOME only when it is absolute.
    const char* config = getenv("XDG_CONFIG_HOME");
    char base[PATH_MAX];
    if (config && config[0] == '/') {
        snprintf(base, sizeof base, "%s", config);
    } else {
        const char* home = HomeFolder();
        if (!home) {
            ReportError("cannot find the per-user configuration folder ($XDG_CONFIG_HOME or $HOME); "
                        "give --settings DIR.");
            return 0;
        }
        snprintf(base, sizeof base, "%s%s.config", home, home[strlen(home) - 1] == '/' ? "" : "/");
    }
    size_t length = strlen(base);
    const char* separator = base[length - 1] == '/' ? "" : "/";
    if (BuildPath(dir, base, separator, kSettingsFolderName)) return 1;
    ReportError("the settings folder '%s%s%s' is too long; give --settings DIR.", base, separator,
                kSettingsFolderName);
    return 0;
}

int OwnPatternFolder(char (&dir)[kPathSize])
{
    // As for the settings: $XDG_DATA_HOME only when it is absolute.
    const char* data = getenv("XDG_DATA_HOME");
    char base[PATH_MAX];
    if (data && data[0] == '/') {
        snprintf(base, sizeof base, "%s", data);
    } else {
        const char* home = HomeFolder();
        if (!home) return 0;
        snprintf(base, sizeof base, "%s%s.local/share", home, home[strlen(home) - 1] == '/' ? "" : "/");
    }
    size_t length = strlen(base);
    const char* separator = base[length - 1] == '/' ? "" : "/";
    return BuildPath(dir, base, separator, "zq_mesh/patterns/");
}

int EnsureFolder(const char* folder, const char* what, int owner_only)
{
    // Without its trailing slash, so that a file of that name is seen.
    std::string bare = folder;
    if (bare.size() > 1 && bare.back() == '/') bare.pop_back();
    struct stat info;
    if (stat(bare.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return 1;
        ReportError("the %s '%s' is a file.", what, folder);
        return 0;
    }
    // The user's settings are the user's own, as the base directory rules have it.
    int error = 0;
    if (MakeFolders(bare.c_str(), owner_only ? 0700 : 0777, &error)) return 1;
    ReportError("cannot make the %s '%s': %s.", what, folder, DescribeSystemError(static_cast<unsigned long>(error)));
    return 0;
}

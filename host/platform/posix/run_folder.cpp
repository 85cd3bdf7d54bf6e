// The run's own settings folder natively: mkdtemp in $TMPDIR (or /tmp).
#include "host/platform/run_folder.h"

#include "host/apply/run_settings.h"
#include "host/base/folders.h"
#include "host/base/report.h"
#include "host/platform/system_error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <unistd.h>

void RemoveRunFolder(const char* dir)
{
    if (DIR* folder = opendir(dir)) {
        // Files only; unlinkat refuses a folder, which stays, as on Windows.
        while (const dirent* entry = readdir(folder))
            if (strcmp(entry->d_name, ".") && strcmp(entry->d_name, "..")) unlinkat(dirfd(folder), entry->d_name, 0);
        closedir(folder);
    }
    rmdir(dir);
}

int MakeRunFolder(char (&dir)[kPathSize])
{
    const char* temporary = getenv("TMPDIR");
    if (!temporary || !temporary[0]) temporary = "/tmp";
    size_t length = strlen(temporary);
    const char* separator = temporary[length - 1] == '/' ? "" : "/";
    // The folder, its slash and the settings file's name must fit.
    if (!BuildPath(dir, temporary, separator, "zqhost-XXXXXX") || strlen(dir) + 1 > kSettingsDirMaxLength) {
        ReportError("the temporary folder '%s' is too long for the run's settings.", temporary);
        return 0;
    }
    if (!mkdtemp(dir)) {
        ReportError("cannot make a folder for the run's settings in '%s': %s.", temporary,
                    DescribeSystemError(static_cast<unsigned long>(errno)));
        return 0;
    }
    size_t made = strlen(dir);
    dir[made] = '/';
    dir[made + 1] = '\0';
    return 1;
}

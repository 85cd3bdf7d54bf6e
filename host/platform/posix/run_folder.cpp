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
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The files of the folder, and with depth 1 those of its folders too, which
// then go; a deeper folder is not the run's and stays.
static void RemoveEntries(int parent, const char* name, int depth)
{
    int descriptor = openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) return;
    DIR* folder = fdopendir(descriptor);
    if (!folder) {
        close(descriptor);
        return;
    }
    while (const dirent* entry = readdir(folder)) {
        if (!strcmp(entry->d_name, ".") || !strcmp(entry->d_name, "..")) continue;
        // unlinkat refuses a folder, which is emptied first at depth 1.
        if (unlinkat(dirfd(folder), entry->d_name, 0) == 0 || depth == 0) continue;
        RemoveEntries(dirfd(folder), entry->d_name, depth - 1);
        unlinkat(dirfd(folder), entry->d_name, AT_REMOVEDIR);
    }
    closedir(folder);
}

void RemoveRunFolder(const char* dir)
{
    RemoveEntries(AT_FDCWD, dir, 1);
    rmdir(dir);
}

int PlaceFileInRunFolder(const char* source, const char* destination)
{
    // The link holds the source's absolute path: the run may change folders.
    char* target = realpath(source, nullptr);
    if (!target) {
        ReportError("cannot find '%s': %s.", source, DescribeSystemError(static_cast<unsigned long>(errno)));
        return 0;
    }
    int linked = symlink(target, destination) == 0;
    int error = errno;
    free(target);
    if (!linked)
        ReportError("cannot link '%s' into the run's folder: %s.", source,
                    DescribeSystemError(static_cast<unsigned long>(error)));
    return linked;
}

int MakeRunSubfolder(const char* dir, const char* name, char (&path)[kPathSize])
{
    if (!BuildPath(path, dir, name, "/")) {
        ReportError("the run's folder '%s' is too long for its pattern folder.", dir);
        return 0;
    }
    if (mkdir(path, 0700) == 0) return 1;
    ReportError("cannot make the folder '%s': %s.", path, DescribeSystemError(static_cast<unsigned long>(errno)));
    return 0;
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

// The run's own settings folder, in the system's temporary folder.
#include "host/platform/run_folder.h"

#include "host/apply/run_settings.h"
#include "host/base/folders.h"
#include "host/base/report.h"
#include "host/platform/system_error.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

// Tries a few times: the plug-in may have the settings file open for a
// moment, and a file open without sharing its deletion cannot go.
static void DeleteFileSoon(const char* path)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (DeleteFileA(path) || GetLastError() == ERROR_FILE_NOT_FOUND) return;
        Sleep(10);
    }
}

// The files of the folder (dir ends in the separator), and with depth 1
// those of its folders too, which then go; a deeper folder is not the run's
// and stays.
static void RemoveEntries(const char* dir, int depth)
{
    char search[kPathSize];
    WIN32_FIND_DATAA found;
    HANDLE handle = BuildPath(search, dir, "*") ? FindFirstFileA(search, &found) : INVALID_HANDLE_VALUE;
    if (handle == INVALID_HANDLE_VALUE) return;
    do {
        char path[kPathSize];
        if (!BuildPath(path, dir, found.cFileName)) continue;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            DeleteFileSoon(path);
        } else if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // A link to a folder goes itself; what it points at is not the run's.
            RemoveDirectoryA(path);
        } else if (depth > 0 && strcmp(found.cFileName, ".") && strcmp(found.cFileName, "..")) {
            char folder[kPathSize];
            if (!BuildPath(folder, path, "\\")) continue;
            RemoveEntries(folder, depth - 1);
            RemoveDirectoryA(folder);
        }
    } while (FindNextFileA(handle, &found));
    FindClose(handle);
}

void RemoveRunFolder(const char* dir)
{
    RemoveEntries(dir, 1);
    RemoveDirectoryA(dir);
}

int PlaceFileInRunFolder(const char* source, const char* destination)
{
    if (CreateHardLinkA(destination, source, nullptr) || CopyFileA(source, destination, TRUE)) return 1;
    ReportError("cannot put '%s' into the run's folder: %s.", source, DescribeSystemError(GetLastError()));
    return 0;
}

int MakeRunSubfolder(const char* dir, const char* name, char (&path)[kPathSize])
{
    if (!BuildPath(path, dir, name, "\\")) {
        ReportError("the run's folder '%s' is too long for its pattern folder.", dir);
        return 0;
    }
    if (CreateDirectoryA(path, nullptr)) return 1;
    ReportError("cannot make the folder '%s': %s.", path, DescribeSystemError(GetLastError()));
    return 0;
}

// 1 when no process of that id runs any more.
static int ProcessHasEnded(unsigned long id)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
    int ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

// Windows does not delete a DLL while it is loaded, so a run interrupted
// while it ran the plug-in from its own folder leaves that folder with the
// plug-in in it. Such folders of runs whose process has ended go here.
static void RemoveEndedRunFolders(const char* temporary)
{
    char search[kPathSize];
    WIN32_FIND_DATAA found;
    HANDLE handle = BuildPath(search, temporary, "zqhost-*") ? FindFirstFileA(search, &found) : INVALID_HANDLE_VALUE;
    if (handle == INVALID_HANDLE_VALUE) return;
    do {
        unsigned long id = 0;
        int count = 0;
        char end = '\0';
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            sscanf(found.cFileName, "zqhost-%lu-%d%c", &id, &count, &end) != 2 || id == GetCurrentProcessId() ||
            !ProcessHasEnded(id))
            continue;
        char folder[kPathSize];
        if (BuildPath(folder, temporary, found.cFileName, "\\")) RemoveRunFolder(folder);
    } while (FindNextFileA(handle, &found));
    FindClose(handle);
}

// A name no other run uses: the process id and a count.
int MakeRunFolder(char (&dir)[kPathSize])
{
    char temporary[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof temporary, temporary);
    if (length == 0 || length >= sizeof temporary) {
        ReportError("cannot find the temporary folder for the run's settings.");
        return 0;
    }
    RemoveEndedRunFolders(temporary);
    for (int count = 0; count < 1000; ++count) {
        char name[48];
        snprintf(name, sizeof name, "zqhost-%lu-%d", static_cast<unsigned long>(GetCurrentProcessId()), count);
        if (!BuildPath(dir, temporary, name, "\\") || strlen(dir) > kSettingsDirMaxLength) {
            ReportError("the temporary folder '%s' is too long for the run's settings.", temporary);
            return 0;
        }
        if (CreateDirectoryA(dir, nullptr)) return 1;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    ReportError("cannot make a folder for the run's settings in '%s': %s.", temporary,
                DescribeSystemError(GetLastError()));
    return 0;
}

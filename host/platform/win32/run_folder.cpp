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

void RemoveRunFolder(const char* dir)
{
    char search[kPathSize];
    WIN32_FIND_DATAA found;
    HANDLE handle = BuildPath(search, dir, "*") ? FindFirstFileA(search, &found) : INVALID_HANDLE_VALUE;
    if (handle != INVALID_HANDLE_VALUE) {
        do {
            char path[kPathSize];
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && BuildPath(path, dir, found.cFileName))
                DeleteFileSoon(path);
        } while (FindNextFileA(handle, &found));
        FindClose(handle);
    }
    RemoveDirectoryA(dir);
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

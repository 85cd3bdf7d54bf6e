// The run's own settings folder, in the system's temporary folder.
#include "host/run_settings.h"

#include "host/folders.h"
#include "host/interrupts.h"
#include "host/report.h"
#include "plugin/settings.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

static char run_folder[kPathSize];  // ends in a backslash; empty when there is none

// Tries a few times: the plug-in may have the settings file open for a
// moment, and a file open without sharing its deletion cannot go.
static void DeleteFileSoon(const char* path)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (DeleteFileA(path) || GetLastError() == ERROR_FILE_NOT_FOUND) return;
        Sleep(10);
    }
}

// Every file in the folder (the settings file, and whatever the plug-in
// might have left beside it), then the folder.
static void RemoveRunFolder()
{
    if (!run_folder[0]) return;
    char search[kPathSize];
    WIN32_FIND_DATAA found;
    HANDLE handle = BuildPath(search, run_folder, "*") ? FindFirstFileA(search, &found) : INVALID_HANDLE_VALUE;
    if (handle != INVALID_HANDLE_VALUE) {
        do {
            char path[kPathSize];
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && BuildPath(path, run_folder, found.cFileName))
                DeleteFileSoon(path);
        } while (FindNextFileA(handle, &found));
        FindClose(handle);
    }
    RemoveDirectoryA(run_folder);
    run_folder[0] = '\0';
}

// A name no other run uses: the process id and a count.
static int MakeRunFolder(char (&dir)[kPathSize])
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

int BeginRunSettings(char (&dir)[kPathSize])
{
    WatchInterrupts(RemoveRunFolder);
    HoldInterrupts();
    int made = MakeRunFolder(run_folder);
    if (made && !SaveSettings(run_folder)) {
        ReportError("cannot write the run's settings into '%s'.", run_folder);
        RemoveRunFolder();
        made = 0;
    }
    if (!made) run_folder[0] = '\0';
    ReleaseInterrupts();
    if (made) BuildPath(dir, run_folder, "");
    return made;
}

void EndRunSettings()
{
    HoldInterrupts();
    RemoveRunFolder();
    ReleaseInterrupts();
}

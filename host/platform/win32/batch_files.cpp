// Listing folders for wildcards, absolute paths and the output folder, with
// the Windows calls.
#include "host/platform/batch_files.h"

#include "host/base/report.h"
#include "host/platform/system_error.h"

#include <windows.h>

#include <cstring>

int ListFolder(const std::string& folder, std::vector<std::string>* files, std::vector<std::string>* folders)
{
    // Every entry is listed and the caller matches the names itself: the
    // system's own matching also compares the short 8.3 names, by which
    // "*.tif" would take "a.tiff".
    std::string search = folder + "*";
    WIN32_FIND_DATAA found;
    HANDLE handle = FindFirstFileA(search.c_str(), &found);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return 1;
        ReportError("cannot list the folder '%s': %s.", folder.empty() ? "." : folder.c_str(),
                    error == ERROR_PATH_NOT_FOUND ? "it does not exist" : DescribeSystemError(error));
        return 0;
    }
    do {
        DWORD attributes = found.dwFileAttributes;
        if (attributes & FILE_ATTRIBUTE_HIDDEN) continue;
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            files->push_back(found.cFileName);
            continue;
        }
        // A folder that is a link or a junction (a reparse point) is not walked.
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
        if (strcmp(found.cFileName, ".") && strcmp(found.cFileName, "..")) folders->push_back(found.cFileName);
    } while (FindNextFileA(handle, &found));
    FindClose(handle);
    return 1;
}

int IsFolderPath(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string AbsolutePathOf(const std::string& path)
{
    char absolute[MAX_PATH];
    DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, absolute, nullptr);
    if (length == 0 || length >= MAX_PATH) return path;
    return absolute;
}

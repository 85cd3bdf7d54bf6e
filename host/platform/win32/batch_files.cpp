// Listing folders for wildcards, absolute paths and the output folder, with
// the Windows calls.
#include "host/platform/batch_files.h"

#include "host/base/report.h"
#include "host/platform/system_error.h"

#include <windows.h>

int ListFolderFiles(const std::string& folder, std::vector<std::string>* names)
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
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN)) continue;
        names->push_back(found.cFileName);
    } while (FindNextFileA(handle, &found));
    FindClose(handle);
    return 1;
}

std::string AbsolutePathOf(const std::string& path)
{
    char absolute[MAX_PATH];
    DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, absolute, nullptr);
    if (length == 0 || length >= MAX_PATH) return path;
    return absolute;
}

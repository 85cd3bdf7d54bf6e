// Listing folders for wildcards, absolute paths and the output folder,
// natively.
#include "host/platform/batch_files.h"

#include "host/base/report.h"
#include "host/platform/system_error.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

// What an entry is: a file (or a link to one), a folder (not a link to one),
// or neither (a device, a pipe, a link to a folder, a dangling link).
enum EntryKind { kEntryOther, kEntryFile, kEntryFolder };

static EntryKind KindOf(DIR* dir, const dirent* entry)
{
    if (entry->d_type == DT_REG) return kEntryFile;
    if (entry->d_type == DT_DIR) return kEntryFolder;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) return kEntryOther;
    struct stat own;
    if (fstatat(dirfd(dir), entry->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0) return kEntryOther;
    if (S_ISDIR(own.st_mode)) return kEntryFolder;
    struct stat target;
    if (fstatat(dirfd(dir), entry->d_name, &target, 0) != 0) return kEntryOther;
    return S_ISREG(target.st_mode) ? kEntryFile : kEntryOther;
}

int ListFolder(const std::string& folder, std::vector<std::string>* files, std::vector<std::string>* folders)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) {
        int error = errno;
        ReportError("cannot list the folder '%s': %s.", folder.empty() ? "." : folder.c_str(),
                    error == ENOENT ? "it does not exist" : DescribeSystemError(static_cast<unsigned long>(error)));
        return 0;
    }
    while (const dirent* entry = readdir(dir)) {
        // Hidden: a leading dot, which also leaves out . and ..
        if (entry->d_name[0] == '.') continue;
        EntryKind kind = KindOf(dir, entry);
        if (kind == kEntryFile) files->push_back(entry->d_name);
        if (kind == kEntryFolder) folders->push_back(entry->d_name);
    }
    closedir(dir);
    return 1;
}

int IsFolderPath(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The path's parts between slashes, empty ones left out.
static std::vector<std::string> PartsOf(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The longest leading part of the path that exists, resolved by the system
// (symbolic links and all); the rest, which does not exist yet (an output
// and its new folders), added as written, "." and ".." taken as the folders
// they name.
std::string AbsolutePathOf(const std::string& path)
{
    std::vector<std::string> parts = PartsOf(path);
    const std::string root = !path.empty() && path[0] == '/' ? "/" : "";
    for (size_t kept = parts.size() + 1; kept-- > 0;) {
        std::string leading = root;
        for (size_t i = 0; i < kept; ++i) leading += (i ? "/" : "") + parts[i];
        char* resolved = realpath(leading.empty() ? "." : leading.c_str(), nullptr);
        if (!resolved) continue;
        std::string absolute = resolved;
        free(resolved);
        for (size_t i = kept; i < parts.size(); ++i) {
            if (parts[i] == ".") continue;
            if (parts[i] == "..") {
                size_t slash = absolute.find_last_of('/');
                absolute.erase(slash == 0 ? 1 : slash);
                continue;
            }
            if (absolute.back() != '/') absolute += '/';
            absolute += parts[i];
        }
        return absolute;
    }
    return path;
}

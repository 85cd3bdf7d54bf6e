// The platform services of the native build that every native link shares:
// POSIX files and directories and the host's progress record. Memory blocks
// and the wait cursor come from posix_product.cpp in the shipped library and
// the native zqhost, and from posix_testing.cpp in the tests, fuzz targets and
// benchmarks, which count them.
//
// Paths are used as given. A backslash is an ordinary character of a Linux
// file name, so it is never taken for a separator: a folder the host names
// with one in it is that folder, and a pattern name with "..\" in it stays a
// name inside the pattern folder.
//
// Nothing here needs the C++ runtime, so the library needs none either, as
// the Windows module needs nothing beyond the system's DLLs.
#include "platform/platform.h"

#include "include/zq_mesh.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

// Why open() gave no file, in the words of OpenBitmapFileTellingWhy.
static const char* WhyNotOpened(const char* path, int error)
{
    if (error == ELOOP) return "it is a loop of links";
    struct stat link;
    if (error == ENOENT && lstat(path, &link) == 0 && S_ISLNK(link.st_mode)) return "it is a link to nothing";
    if (error == ENOENT || error == ENOTDIR) return kNoSuchFile;
    if (error == EACCES) return "it may not be read";
    return "it cannot be opened";
}

static const char* WhyNotRegular(mode_t mode)
{
    if (S_ISDIR(mode)) return "not a regular file: it is a folder";
    if (S_ISFIFO(mode)) return "not a regular file: it is a FIFO";
    if (S_ISSOCK(mode)) return "not a regular file: it is a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "not a regular file: it is a device";
    return "not a regular file";
}

// A regular file only. What the name is, is asked first, so that a device is
// never opened at all; the open itself does not wait (a FIFO that appears in
// between would wait for a writer), and what was opened is asked again.
static FileHandle OpenRegularFile(const char* path, const char** why)
{
    struct stat info;
    if (stat(path, &info) != 0) {
        *why = WhyNotOpened(path, errno);
        return kNoFile;
    }
    if (!S_ISREG(info.st_mode)) {
        *why = WhyNotRegular(info.st_mode);
        return kNoFile;
    }
    int file = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) {
        *why = WhyNotOpened(path, errno);
        return kNoFile;
    }
    if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        *why = WhyNotRegular(info.st_mode);
        close(file);
        return kNoFile;
    }
    return file;
}

static FileHandle OpenForReading(const char* path)
{
    const char* why = nullptr;
    return OpenRegularFile(path, &why);
}

static uint32_t ReadUpTo(FileHandle file, void* buffer, uint32_t bytes)
{
    uint32_t done = 0;
    while (done < bytes) {
        ssize_t got = read(static_cast<int>(file), static_cast<char*>(buffer) + done, bytes - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<uint32_t>(got);
    }
    return done;
}

FileHandle OpenBitmapFile(const char* path) { return OpenForReading(path); }

FileHandle OpenBitmapFileTellingWhy(const char* path, const char** why) { return OpenRegularFile(path, why); }

uint32_t ReadBitmapFile(FileHandle file, void* buffer, uint32_t bytes)
{
    return ReadUpTo(file, buffer, bytes);
}

int64_t BitmapFileSize(FileHandle file)
{
    struct stat info;
    if (fstat(static_cast<int>(file), &info) != 0) return -1;
    return info.st_size;
}

void CloseBitmapFile(FileHandle file) { close(static_cast<int>(file)); }

int IsPlainFileName(const char* name)
{
    return name[0] != '\0' && strcmp(name, ".") != 0 && strcmp(name, "..") != 0 && !strchr(name, '/');
}

FileHandle OpenRecordFile(const char* path, int) { return OpenForReading(path); }

uint32_t ReadRecordFile(FileHandle file, void* buffer, uint32_t bytes)
{
    return ReadUpTo(file, buffer, bytes);
}

void CloseRecordFile(FileHandle file) { close(static_cast<int>(file)); }

static int WriteAll(int file, const void* data, uint32_t bytes)
{
    uint32_t done = 0;
    while (done < bytes) {
        ssize_t put = write(file, static_cast<const char*>(data) + done, bytes - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return 0;
        done += static_cast<uint32_t>(put);
    }
    return 1;
}

int ReplaceRecordFile(const char* path, const void* data, uint32_t bytes)
{
    struct stat info;
    // Read-only as Windows sees it: no write permission bits, whoever we are.
    if (stat(path, &info) == 0 &&
        (S_ISDIR(info.st_mode) || !(info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))))
        return 0;

    // The new content goes to a file beside the old one, which rename then
    // replaces in one step.
    static constexpr char kTemporaryName[] = ".zqm-XXXXXX";
    const char* slash = strrchr(path, '/');
    size_t folder_length = slash ? static_cast<size_t>(slash - path) + 1 : 0;
    char temporary[PATH_MAX];
    if (folder_length + sizeof kTemporaryName > sizeof temporary) return 0;
    memcpy(temporary, path, folder_length);
    memcpy(temporary + folder_length, kTemporaryName, sizeof kTemporaryName);

    int file = mkstemp(temporary);
    if (file < 0) return 0;
    mode_t mask = umask(0);
    umask(mask);
    int complete = fchmod(file, 0666 & ~mask) == 0;
    complete = WriteAll(file, data, bytes) && complete;
    complete = fsync(file) == 0 && complete;
    complete = close(file) == 0 && complete;
    if (complete) complete = rename(temporary, path) == 0;
    if (!complete) unlink(temporary);
    return complete;
}

// A search holds every matching name of the folder, read at its start and
// sorted, so that every pass over an unchanged folder gives the same order.
struct PosixSearch {
    char** names;
    size_t count;
    size_t next;
};

static void FreeSearch(PosixSearch* search)
{
    for (size_t i = 0; i < search->count; ++i) free(search->names[i]);
    free(search->names);
    free(search);
}

static int AddName(PosixSearch* search, size_t* room, const char* name)
{
    if (search->count == *room) {
        size_t grown = *room ? 2 * *room : 64;
        void* names = realloc(search->names, grown * sizeof *search->names);
        if (!names) return 0;
        search->names = static_cast<char**>(names);
        *room = grown;
    }
    char* copy = strdup(name);
    if (!copy) return 0;
    search->names[search->count++] = copy;
    return 1;
}

static int UpperAscii(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// Windows' own file systems list a folder in the order of its names' upper
// case forms (so "_" comes after the letters). Letters are folded as ASCII;
// other bytes count as they are. Names alike but for case, which cannot both
// exist there, keep a fixed order by their bytes.
static int CompareNames(const void* first, const void* second)
{
    const char* a = *static_cast<char* const*>(first);
    const char* b = *static_cast<char* const*>(second);
    for (size_t i = 0;; ++i) {
        int difference = UpperAscii(static_cast<unsigned char>(a[i])) - UpperAscii(static_cast<unsigned char>(b[i]));
        if (difference != 0) return difference;
        if (a[i] == '\0') break;
    }
    return strcmp(a, b);
}

// Every entry of folder whose name matches mask, letter case not counting.
static PosixSearch* ReadMatchingNames(const char* folder, const char* mask)
{
    DIR* dir = opendir(folder);
    if (!dir) return nullptr;
    auto* search = static_cast<PosixSearch*>(calloc(1, sizeof(PosixSearch)));
    size_t room = 0;
    int complete = search != nullptr;
    while (complete) {
        dirent* entry = readdir(dir);
        if (!entry) break;
        const char* name = entry->d_name;
        if (!strcmp(name, ".") || !strcmp(name, "..") || strlen(name) >= kFoundNameSize) continue;
        // fnmatch reads the mask: '*' and '?' as wildcards, as Windows' search
        // has them, and also "[...]" as a set of characters, which Windows
        // takes literally; a backslash is an ordinary character (FNM_NOESCAPE).
        // The core searches with "*.bmp" alone, where none of that differs.
        if (fnmatch(mask, name, FNM_CASEFOLD | FNM_NOESCAPE) == 0) complete = AddName(search, &room, name);
    }
    closedir(dir);
    if (!complete) {
        if (search) FreeSearch(search);
        return nullptr;
    }
    // No names means no array to sort (qsort takes no null base).
    if (search->count > 1) qsort(search->names, search->count, sizeof *search->names, CompareNames);
    return search;
}

void* FindFirstName(const char* pattern, char (&name)[kFoundNameSize])
{
    const char* slash = strrchr(pattern, '/');
    const char* mask = slash ? slash + 1 : pattern;
    char folder[PATH_MAX] = ".";
    if (slash) {
        size_t folder_length = static_cast<size_t>(slash - pattern) + 1;
        if (folder_length >= sizeof folder) return nullptr;
        memcpy(folder, pattern, folder_length);
        folder[folder_length] = '\0';
    }
    PosixSearch* search = ReadMatchingNames(folder, mask);
    if (!search) return nullptr;
    if (!FindNextName(search, name)) {
        FreeSearch(search);
        return nullptr;
    }
    return search;
}

int FindNextName(void* search_handle, char (&name)[kFoundNameSize])
{
    auto* search = static_cast<PosixSearch*>(search_handle);
    if (search->next >= search->count) return 0;
    const char* found = search->names[search->next++];
    memcpy(name, found, strlen(found) + 1);
    return 1;
}

void EndFind(void* search) { FreeSearch(static_cast<PosixSearch*>(search)); }

void SendHostMessage(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    const auto* host = static_cast<const ZqMeshProgress*>(window);
    if (host && host->progress) host->progress(host->context, message, wparam, lparam);
}

// Initialised statically: the library has no start-up code to make it.
static pthread_mutex_t module_records_lock = PTHREAD_MUTEX_INITIALIZER;

void LockModuleRecords() { pthread_mutex_lock(&module_records_lock); }

void UnlockModuleRecords() { pthread_mutex_unlock(&module_records_lock); }

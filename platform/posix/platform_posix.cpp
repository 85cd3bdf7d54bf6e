// The platform services for the native build: POSIX files and directories,
// calloc'd blocks, a counted wait cursor and a callback for the host window.
#include "platform/platform.h"
#include "platform/posix/posix_testing.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

static std::string NativePath(const char* path)
{
    std::string native(path);
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

// Each block carries its size in front, so the bytes held can be counted.
constexpr size_t kBlockHeader = 16;
static size_t block_bytes_held = 0;
static size_t block_bytes_peak = 0;

size_t PosixBlockBytesHeld() { return block_bytes_held; }
size_t PosixBlockBytesPeak() { return block_bytes_peak; }
void PosixResetBlockBytesPeak() { block_bytes_peak = block_bytes_held; }

void* AllocBlock(size_t bytes)
{
    if (bytes == 0 || bytes > SIZE_MAX - kBlockHeader) return nullptr;
    auto* start = static_cast<uint8_t*>(calloc(1, bytes + kBlockHeader));
    if (!start) return nullptr;
    memcpy(start, &bytes, sizeof bytes);
    block_bytes_held += bytes;
    block_bytes_peak = std::max(block_bytes_peak, block_bytes_held);
    return start + kBlockHeader;
}

void FreeBlock(void* block)
{
    if (!block) return;
    auto* start = static_cast<uint8_t*>(block) - kBlockHeader;
    size_t bytes;
    memcpy(&bytes, start, sizeof bytes);
    block_bytes_held -= bytes;
    free(start);
}

static FileHandle OpenForReading(const char* path)
{
    int file = open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return kNoFile;
    struct stat info;
    // A folder opens on POSIX but not on Windows.
    if (fstat(file, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(file);
        return kNoFile;
    }
    return file;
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

FileHandle OpenRecordFile(const char* path, int) { return OpenForReading(path); }

uint32_t ReadRecordFile(FileHandle file, void* buffer, uint32_t bytes)
{
    return ReadUpTo(file, buffer, bytes);
}

void CloseRecordFile(FileHandle file) { close(static_cast<int>(file)); }

static int64_t record_write_limit = -1;

void PosixSetRecordWriteLimit(int64_t bytes) { record_write_limit = bytes; }

static int WriteAll(int file, const void* data, uint32_t bytes)
{
    uint32_t done = 0;
    while (done < bytes) {
        uint32_t chunk = bytes - done;
        if (record_write_limit >= 0) {
            if (record_write_limit == 0) {
                errno = ENOSPC;
                return 0;
            }
            chunk = static_cast<uint32_t>(std::min<int64_t>(chunk, record_write_limit));
        }
        ssize_t put = write(file, static_cast<const char*>(data) + done, chunk);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return 0;
        done += static_cast<uint32_t>(put);
        if (record_write_limit >= 0) record_write_limit -= put;
    }
    return 1;
}

int ReplaceRecordFile(const char* path, const void* data, uint32_t bytes)
{
    std::string target = NativePath(path);
    struct stat info;
    // Read-only as Windows sees it: no write permission bits, whoever we are.
    if (stat(target.c_str(), &info) == 0 &&
        (S_ISDIR(info.st_mode) || !(info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))))
        return 0;

    size_t slash = target.rfind('/');
    std::string temporary =
        (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".zqm-XXXXXX";
    int file = mkstemp(temporary.data());
    if (file < 0) return 0;
    mode_t mask = umask(0);
    umask(mask);
    int complete = fchmod(file, 0666 & ~mask) == 0;
    complete = WriteAll(file, data, bytes) && complete;
    complete = fsync(file) == 0 && complete;
    complete = close(file) == 0 && complete;
    if (complete) complete = rename(temporary.c_str(), target.c_str()) == 0;
    if (!complete) unlink(temporary.c_str());
    return complete;
}

struct PosixSearch {
    std::vector<std::string> names;
    size_t next;
};

void* FindFirstName(const char* pattern, char (&name)[kFoundNameSize])
{
    std::string native = NativePath(pattern);
    size_t slash = native.rfind('/');
    std::string folder = slash == std::string::npos ? "." : native.substr(0, slash + 1);
    std::string mask = slash == std::string::npos ? native : native.substr(slash + 1);

    DIR* dir = opendir(folder.c_str());
    if (!dir) return nullptr;
    auto* search = new PosixSearch{{}, 0};
    while (dirent* entry = readdir(dir)) {
        if (!strcmp(entry->d_name, ".") || !strcmp(entry->d_name, "..")) continue;
        if (strlen(entry->d_name) >= kFoundNameSize) continue;
        if (fnmatch(mask.c_str(), entry->d_name, FNM_CASEFOLD) == 0)
            search->names.emplace_back(entry->d_name);
    }
    closedir(dir);
    // The directory has no order of its own here; sorted names keep every
    // pass over an unchanged folder alike.
    std::sort(search->names.begin(), search->names.end());
    if (!FindNextName(search, name)) {
        delete search;
        return nullptr;
    }
    return search;
}

int FindNextName(void* search_handle, char (&name)[kFoundNameSize])
{
    auto* search = static_cast<PosixSearch*>(search_handle);
    if (search->next >= search->names.size()) return 0;
    const std::string& found = search->names[search->next++];
    memcpy(name, found.c_str(), found.size() + 1);
    return 1;
}

void EndFind(void* search) { delete static_cast<PosixSearch*>(search); }

static int wait_cursor_depth = 0;

int PosixWaitCursorDepth() { return wait_cursor_depth; }

void* BeginWaitCursor()
{
    ++wait_cursor_depth;
    return nullptr;
}

void EndWaitCursor(void*) { --wait_cursor_depth; }

void SendHostMessage(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    auto* host = static_cast<PosixHostWindow*>(window);
    if (host && host->receive) host->receive(host, message, wparam, lparam);
}

// The platform services on Windows, with the calls the plug-in has always made.
#include "platform/platform.h"

#include <windows.h>

#include <cstring>

// A moveable block is known by a handle, not an address, so it is locked at once and only the
// pointer handed out. FreeBlock finds the handle again from that pointer.
void* AllocBlock(size_t bytes)
{
    if (bytes == 0) return nullptr;
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!handle) return nullptr;
    void* block = GlobalLock(handle);
    // Without a lock there is no pointer to free the block by later, so it goes back here and the
    // caller gets null.
    if (!block) GlobalFree(handle);
    return block;
}

void FreeBlock(void* block)
{
    if (!block) return;
    HGLOBAL handle = GlobalHandle(block);
    if (!handle) return;
    // Undoes the one lock taken in AllocBlock before the handle is freed.
    GlobalUnlock(handle);
    GlobalFree(handle);
}

static HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

FileHandle OpenBitmapFileTellingWhy(const char* path, const char** why)
{
    // TRUE makes the handle inheritable by child processes that are started with handle
    // inheritance.
    SECURITY_ATTRIBUTES inheritable = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, &inheritable, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Taken before GetFileAttributesA, which may overwrite the thread's last error. The
        // attributes are needed because opening a folder this way fails with an error that does
        // not name it as one.
        DWORD error = GetLastError();
        DWORD attributes = GetFileAttributesA(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            *why = "not a regular file: it is a folder";
        else if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            *why = kNoSuchFile;
        else
            *why = "it cannot be opened";
        return kNoFile;
    }
    // A device name ("CON", "NUL.bmp") opens the device, whose reads may wait
    // for input; it is no bitmap file.
    DWORD type = GetFileType(file);
    if (type != FILE_TYPE_DISK) {
        *why = type == FILE_TYPE_PIPE ? "not a regular file: it is a pipe" : "not a regular file: it is a device";
        CloseHandle(file);
        return kNoFile;
    }
    return reinterpret_cast<FileHandle>(file);
}

FileHandle OpenBitmapFile(const char* path)
{
    const char* why = nullptr;
    return OpenBitmapFileTellingWhy(path, &why);
}

uint32_t ReadBitmapFile(FileHandle file, void* buffer, uint32_t bytes)
{
    // A failed read gives 0, just as the end of the file does, so callers cannot tell the two
    // apart by the count.
    DWORD read = 0;
    if (!ReadFile(AsHandle(file), buffer, bytes, &read, nullptr)) return 0;
    return read;
}

int64_t BitmapFileSize(FileHandle file)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(AsHandle(file), &size)) return -1;
    return size.QuadPart;
}

void CloseBitmapFile(FileHandle file) { CloseHandle(AsHandle(file)); }

int IsPlainFileName(const char* name)
{
    // Stays 1 until some other character turns up: "..." and ". ." are refused, ".a" passes.
    int only_dots_and_spaces = 1;
    // By characters, so that a trail byte of a double-byte character is
    // never taken for a backslash.
    for (const char* p = name; *p; p = CharNextA(p)) {
        if (*p == '\\' || *p == '/' || *p == ':') return 0;
        if (*p != '.' && *p != ' ') only_dots_and_spaces = 0;
    }
    return name[0] != '\0' && !only_dots_and_spaces;
}

FileHandle OpenRecordFile(const char* path, int deny_write)
{
    HFILE file = _lopen(path, OF_READ | (deny_write ? OF_SHARE_DENY_WRITE : 0));
    if (file == HFILE_ERROR) return kNoFile;
    return static_cast<FileHandle>(file);
}

uint32_t ReadRecordFile(FileHandle file, void* buffer, uint32_t bytes)
{
    // _lread reports failure as HFILE_ERROR, which as an unsigned count would be 4294967295; it
    // becomes 0 so that no caller takes it for bytes read.
    UINT read = _lread(static_cast<HFILE>(file), buffer, bytes);
    return read == static_cast<UINT>(HFILE_ERROR) ? 0 : read;
}

void CloseRecordFile(FileHandle file) { _lclose(static_cast<HFILE>(file)); }

// The folder part of path, with its trailing backslash, into folder (MAX_PATH).
static int FolderOf(const char* path, char (&folder)[MAX_PATH])
{
    // The length check also bounds cut to MAX_PATH - 1, which leaves room for the NUL written at
    // folder[cut].
    size_t length = strlen(path);
    if (length >= MAX_PATH) return 0;
    size_t cut = 0;
    // cut ends up just past the last separator: "C:\a\b.dat" gives 5 and the folder "C:\a\".
    // Stepping by characters keeps a double-byte trail byte from counting as a backslash.
    for (const char* p = path; *p; p = CharNextA(p))
        if (*p == '\\' || *p == '/') cut = static_cast<size_t>(p - path) + 1;
    if (cut == 0) {
        strcpy(folder, ".\\");
        return 1;
    }
    memcpy(folder, path, cut);
    folder[cut] = '\0';
    return 1;
}

int ReplaceRecordFile(const char* path, const void* data, uint32_t bytes)
{
    // Windows refuses to replace a read-only file only on some file systems;
    // the record is left alone in every case.
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return 0;

    char folder[MAX_PATH];
    char temporary[MAX_PATH];
    if (!FolderOf(path, folder)) return 0;
    // With 0 as the number, the call picks an unused name and creates an empty file by it, so
    // every failure from here on must delete that file. Being in the target's folder, it can be
    // renamed into place without a copy.
    if (!GetTempFileNameA(folder, "zqm", 0, temporary)) return 0;

    HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileA(temporary);
        return 0;
    }
    DWORD written = 0;
    // A short write counts as failure too. In the next two steps the call stands before the &&, so
    // the file is flushed and closed even after a failure; it was opened without sharing and must
    // be closed before it can be moved or deleted.
    BOOL complete = WriteFile(file, data, bytes, &written, nullptr) && written == bytes;
    complete = FlushFileBuffers(file) && complete;
    complete = CloseHandle(file) && complete;
    if (complete)
        complete = MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!complete) DeleteFileA(temporary);
    return complete ? 1 : 0;
}

// One running search, kept in a block from AllocBlock: FindFirstName makes it, FindNextName
// refills data, and EndFind closes the handle and frees it.
struct FindState {
    HANDLE handle;
    WIN32_FIND_DATAA data;
};

static void CopyFoundName(const WIN32_FIND_DATAA& data, char (&name)[kFoundNameSize])
{
    static_assert(sizeof(data.cFileName) <= kFoundNameSize, "find record name fits");
    memcpy(name, data.cFileName, sizeof(data.cFileName));
    // The whole name array is copied, so its last byte is set to NUL to end the text in any case.
    name[sizeof(data.cFileName) - 1] = '\0';
}

void* FindFirstName(const char* pattern, char (&name)[kFoundNameSize])
{
    auto* state = static_cast<FindState*>(AllocBlock(sizeof(FindState)));
    if (!state) return nullptr;
    state->handle = FindFirstFileA(pattern, &state->data);
    if (state->handle == INVALID_HANDLE_VALUE) {
        FreeBlock(state);
        return nullptr;
    }
    CopyFoundName(state->data, name);
    return state;
}

int FindNextName(void* search, char (&name)[kFoundNameSize])
{
    auto* state = static_cast<FindState*>(search);
    // The end of the list and an error both give 0 and leave name untouched; the search stays open
    // until EndFind.
    if (!FindNextFileA(state->handle, &state->data)) return 0;
    CopyFoundName(state->data, name);
    return 1;
}

void EndFind(void* search)
{
    auto* state = static_cast<FindState*>(search);
    FindClose(state->handle);
    FreeBlock(state);
}

void* BeginWaitCursor()
{
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
    ShowCursor(TRUE);
    return previous;
}

// Undoes BeginWaitCursor in reverse order. The display count is shared by nested calls, so each
// begin needs exactly one end.
void EndWaitCursor(void* previous_cursor)
{
    ShowCursor(FALSE);
    SetCursor(static_cast<HCURSOR>(previous_cursor));
}

void SendHostMessage(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    SendMessageA(static_cast<HWND>(window), message, wparam, lparam);
}

// A slim reader/writer lock is all zeros until first used, so it needs no
// start-up code.
static SRWLOCK module_records_lock = SRWLOCK_INIT;

// Taken exclusively and not recursive: a thread that already holds it and locks again waits
// forever.
void LockModuleRecords() { AcquireSRWLockExclusive(&module_records_lock); }

void UnlockModuleRecords() { ReleaseSRWLockExclusive(&module_records_lock); }

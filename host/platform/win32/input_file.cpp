// Input files on Windows: a disk file mapped one view at a time
// (CreateFileMapping, MapViewOfFile); a pipe or a character device read with
// ReadFile.
#include "host/platform/input_file.h"

#include "host/platform/system_error.h"

#include <windows.h>

#include <cstdlib>

// Owns its handles and its view, which CloseInputFile gives back. It starts zeroed, so a null
// mapping or view means none has been made yet.
struct InputFile {
    HANDLE file;
    HANDLE mapping;  // made with the first view; an empty file has none
    void* view;
    // Offsets given to MapInputView must be multiples of this.
    uint64_t alignment;
};

// Takes the open handle: a disk file is mapped, anything else is read as a
// stream.
static int UseOpenFile(HANDLE file, InputFile** opened, uint64_t* size, int* mapped, char (&why)[kReasonSize])
{
    LARGE_INTEGER file_size = {};
    int disk = GetFileType(file) == FILE_TYPE_DISK;
    InputFile* input = static_cast<InputFile*>(calloc(1, sizeof(InputFile)));
    // From here the handle belongs to this function: a failure closes it, so the callers never do.
    // The reason is set before free and CloseHandle, which could change the last error.
    if (!input || (disk && !GetFileSizeEx(file, &file_size))) {
        SetReason(why, "%s", input ? DescribeSystemError(GetLastError()) : "not enough memory");
        free(input);
        CloseHandle(file);
        return 0;
    }
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    input->file = file;
    input->alignment = system.dwAllocationGranularity ? system.dwAllocationGranularity : 65536;
    *opened = input;
    *mapped = disk;
    *size = disk ? static_cast<uint64_t>(file_size.QuadPart) : 0;
    return 1;
}

int OpenInputFile(const char* path, InputFile** opened, uint64_t* size, int* mapped, char (&why)[kReasonSize])
{
    *opened = nullptr;
    *size = 0;
    *mapped = 0;
    // Asked first because CreateFileA, opened this way, refuses a folder with a mere access error,
    // which would hide the real reason.
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetReason(why, "it is a folder");
        return 0;
    }
    // Sharing is for reading only: while the input is open no other process can open it for
    // writing, and the open fails if one already has.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        SetReason(why, "%s", DescribeSystemError(GetLastError()));
        return 0;
    }
    return UseOpenFile(file, opened, size, mapped, why);
}

int OpenStandardInput(InputFile** opened, uint64_t* size, int* mapped, char (&why)[kReasonSize])
{
    *opened = nullptr;
    *size = 0;
    *mapped = 0;
    // A copy of the handle, which the input closes as its own.
    HANDLE standard = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE file = nullptr;
    if (standard == INVALID_HANDLE_VALUE || !standard ||
        !DuplicateHandle(GetCurrentProcess(), standard, GetCurrentProcess(), &file, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        SetReason(why, "there is no standard input");
        return 0;
    }
    // Standard input redirected from a disk file is mapped like a named one, its offsets counted
    // from the file's start.
    return UseOpenFile(file, opened, size, mapped, why);
}

uint64_t InputViewAlignment(const InputFile* file) { return file->alignment; }

// Only one view exists at a time: each call, even one that then fails, ends the pointer returned
// before.
const uint8_t* MapInputView(InputFile* file, uint64_t offset, size_t bytes, char (&why)[kReasonSize])
{
    if (file->view) UnmapViewOfFile(file->view);
    file->view = nullptr;
    if (!file->mapping) file->mapping = CreateFileMappingA(file->file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    // The offset goes in as two 32-bit halves: 0x100010000 becomes high 1 and low 0x10000.
    if (file->mapping)
        file->view = MapViewOfFile(file->mapping, FILE_MAP_READ, static_cast<DWORD>(offset >> 32),
                                   static_cast<DWORD>(offset & 0xFFFFFFFFu), bytes);
    if (!file->view) {
        SetReason(why, "cannot map %llu bytes of it: %s", static_cast<unsigned long long>(bytes),
                  DescribeSystemError(GetLastError()));
        return nullptr;
    }
    return static_cast<const uint8_t*>(file->view);
}

int ReadInputStream(InputFile* file, uint8_t* buffer, size_t bytes, size_t* got, char (&why)[kReasonSize])
{
    *got = 0;
    DWORD count = 0;
    // ReadFile counts in 32 bits, so a request is capped at 1 GiB; a plain cast would turn
    // 0x100000000 bytes into 0. Fewer bytes than asked may come, so *got tells how many are valid.
    DWORD wanted = bytes > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes);
    if (ReadFile(file->file, buffer, wanted, &count, nullptr)) {
        *got = count;
        return 1;
    }
    // A pipe whose writer has gone has ended.
    DWORD error = GetLastError();
    // Success with *got still 0 is how the end of the stream is told, as distinct from a failure.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 1;
    SetReason(why, "%s", DescribeSystemError(error));
    return 0;
}

void CloseInputFile(InputFile* file)
{
    if (!file) return;
    if (file->view) UnmapViewOfFile(file->view);
    if (file->mapping) CloseHandle(file->mapping);
    CloseHandle(file->file);
    free(file);
}

// Input files mapped one view at a time (CreateFileMapping, MapViewOfFile).
#include "host/platform/input_file.h"

#include "host/platform/system_error.h"

#include <windows.h>

#include <cstdlib>

struct InputFile {
    HANDLE file;
    HANDLE mapping;
    void* view;
    uint64_t alignment;
};

int OpenInputFile(const char* path, InputFile** opened, uint64_t* size, char (&why)[kReasonSize])
{
    *opened = nullptr;
    *size = 0;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        SetReason(why, "%s", DescribeSystemError(GetLastError()));
        return 0;
    }
    LARGE_INTEGER file_size = {};
    if (!GetFileSizeEx(file, &file_size) || file_size.QuadPart <= 0) {
        SetReason(why, "the file is empty");
        CloseHandle(file);
        return 0;
    }
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    InputFile* input = mapping ? static_cast<InputFile*>(calloc(1, sizeof(InputFile))) : nullptr;
    if (!input) {
        SetReason(why, "%s", DescribeSystemError(GetLastError()));
        if (mapping) CloseHandle(mapping);
        CloseHandle(file);
        return 0;
    }
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    input->file = file;
    input->mapping = mapping;
    input->alignment = system.dwAllocationGranularity ? system.dwAllocationGranularity : 65536;
    *opened = input;
    *size = static_cast<uint64_t>(file_size.QuadPart);
    return 1;
}

uint64_t InputViewAlignment(const InputFile* file) { return file->alignment; }

const uint8_t* MapInputView(InputFile* file, uint64_t offset, size_t bytes, char (&why)[kReasonSize])
{
    if (file->view) UnmapViewOfFile(file->view);
    file->view = MapViewOfFile(file->mapping, FILE_MAP_READ, static_cast<DWORD>(offset >> 32),
                               static_cast<DWORD>(offset & 0xFFFFFFFFu), bytes);
    if (!file->view) {
        SetReason(why, "cannot map %llu bytes of it: %s", static_cast<unsigned long long>(bytes),
                  DescribeSystemError(GetLastError()));
        return nullptr;
    }
    return static_cast<const uint8_t*>(file->view);
}

void CloseInputFile(InputFile* file)
{
    if (!file) return;
    if (file->view) UnmapViewOfFile(file->view);
    CloseHandle(file->mapping);
    CloseHandle(file->file);
    free(file);
}

// Input files mapped one view at a time (mmap), natively.
#include "host/platform/input_file.h"

#include "host/platform/system_error.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

struct InputFile {
    int file;
    void* view;  // null when nothing is mapped
    size_t view_bytes;
    uint64_t alignment;
};

int OpenInputFile(const char* path, InputFile** opened, uint64_t* size, char (&why)[kReasonSize])
{
    *opened = nullptr;
    *size = 0;
    int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        SetReason(why, "%s", DescribeSystemError(static_cast<unsigned long>(errno)));
        return 0;
    }
    // Only a regular file maps; a folder or a pipe is left to the decoders,
    // which tell what it is.
    struct stat info = {};
    int mappable = fstat(file, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
    InputFile* input = mappable ? static_cast<InputFile*>(calloc(1, sizeof(InputFile))) : nullptr;
    if (!input) {
        SetReason(why, "%s", !mappable ? "it cannot be mapped" : "not enough memory");
        close(file);
        return 0;
    }
    long page = sysconf(_SC_PAGESIZE);
    input->file = file;
    input->alignment = page > 0 ? static_cast<uint64_t>(page) : 4096;
    *opened = input;
    *size = static_cast<uint64_t>(info.st_size);
    return 1;
}

uint64_t InputViewAlignment(const InputFile* file) { return file->alignment; }

static void UnmapView(InputFile* file)
{
    if (file->view) munmap(file->view, file->view_bytes);
    file->view = nullptr;
}

const uint8_t* MapInputView(InputFile* file, uint64_t offset, size_t bytes, char (&why)[kReasonSize])
{
    UnmapView(file);
    void* view = mmap(nullptr, bytes, PROT_READ, MAP_SHARED, file->file, static_cast<off_t>(offset));
    if (view == MAP_FAILED) {
        SetReason(why, "cannot map %llu bytes of it: %s", static_cast<unsigned long long>(bytes),
                  DescribeSystemError(static_cast<unsigned long>(errno)));
        return nullptr;
    }
    file->view = view;
    file->view_bytes = bytes;
    return static_cast<const uint8_t*>(view);
}

void CloseInputFile(InputFile* file)
{
    if (!file) return;
    UnmapView(file);
    close(file->file);
    free(file);
}

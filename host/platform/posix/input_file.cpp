// Input files natively: a regular file mapped one view at a time (mmap);
// anything else read with read(). The file is opened without waiting (a FIFO
// with no writer would hold open() forever), then read as it is.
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

static int Refuse(int file, const char* reason, char (&why)[kReasonSize])
{
    SetReason(why, "%s", reason);
    close(file);
    return 0;
}

// Takes the open descriptor: a folder is refused, a regular file is mapped,
// anything else is read as a stream, waiting for its bytes.
static int UseOpenFile(int file, InputFile** opened, uint64_t* size, int* mapped, char (&why)[kReasonSize])
{
    struct stat info = {};
    if (fstat(file, &info) != 0) return Refuse(file, DescribeSystemError(static_cast<unsigned long>(errno)), why);
    if (S_ISDIR(info.st_mode)) return Refuse(file, "it is a folder", why);
    // Streams are read as they come, waiting for their bytes.
    int flags = fcntl(file, F_GETFL);
    if (flags < 0 || fcntl(file, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return Refuse(file, DescribeSystemError(static_cast<unsigned long>(errno)), why);
    InputFile* input = static_cast<InputFile*>(calloc(1, sizeof(InputFile)));
    if (!input) return Refuse(file, "not enough memory", why);
    long page = sysconf(_SC_PAGESIZE);
    input->file = file;
    input->alignment = page > 0 ? static_cast<uint64_t>(page) : 4096;
    *opened = input;
    *mapped = S_ISREG(info.st_mode);
    *size = *mapped ? static_cast<uint64_t>(info.st_size) : 0;
    return 1;
}

int OpenInputFile(const char* path, InputFile** opened, uint64_t* size, int* mapped, char (&why)[kReasonSize])
{
    *opened = nullptr;
    *size = 0;
    *mapped = 0;
    int file = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) {
        SetReason(why, "%s", DescribeSystemError(static_cast<unsigned long>(errno)));
        return 0;
    }
    return UseOpenFile(file, opened, size, mapped, why);
}

int OpenStandardInput(InputFile** opened, uint64_t* size, int* mapped, char (&why)[kReasonSize])
{
    *opened = nullptr;
    *size = 0;
    *mapped = 0;
    // A copy of the descriptor, which the input closes as its own.
    int file = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (file < 0) {
        SetReason(why, "%s", errno == EBADF ? "there is no standard input"
                                            : DescribeSystemError(static_cast<unsigned long>(errno)));
        return 0;
    }
    return UseOpenFile(file, opened, size, mapped, why);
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

int ReadInputStream(InputFile* file, uint8_t* buffer, size_t bytes, size_t* got, char (&why)[kReasonSize])
{
    *got = 0;
    for (;;) {
        ssize_t count = read(file->file, buffer, bytes);
        if (count >= 0) {
            *got = static_cast<size_t>(count);
            return 1;
        }
        if (errno != EINTR) break;
    }
    SetReason(why, "%s", DescribeSystemError(static_cast<unsigned long>(errno)));
    return 0;
}

void CloseInputFile(InputFile* file)
{
    if (!file) return;
    UnmapView(file);
    close(file->file);
    free(file);
}

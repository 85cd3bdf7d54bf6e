// The output's temporary file natively: made beside the final name
// (mkstemps), written with positioned writes (pwrite), given the replaced
// file's permissions, synced and renamed into place (so that a hard link to
// the old file keeps the old content). An existing output that is a character device (/dev/null,
// /dev/full) is written in place: renaming over it would put a plain file
// where the device was. Pipes, sockets and block devices are refused: the
// writers write at offsets, and a pipe would also hold the run until read.
#include "host/platform/output_file.h"

#include "host/platform/interrupts.h"
#include "host/platform/posix/make_folders.h"
#include "host/platform/system_error.h"
#include "host/platform/system_folders.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The temporary file's name in the output's folder; the Xs are made unique.
constexpr char kTemporaryName[] = "zqhXXXXXX.tmp";
constexpr int kTemporarySuffixLength = 4;  // ".tmp"

// The open file is kept in the handle as its descriptor plus one, so that
// descriptor 0 is not taken for "not open".
static int DescriptorOf(const OutputFile& output)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(output.handle)) - 1;
}

static void* HandleOf(int descriptor) { return reinterpret_cast<void*>(static_cast<intptr_t>(descriptor) + 1); }

// The temporary files being written, for RemovePendingOutput: a slot's path
// is set and cleared while the interrupt lock is held, and made visible to a
// crash handler (which takes no lock) only once whole, by its flag.
struct PendingOutput {
    std::atomic<int> in_use;
    char path[kOutputPathSize];
};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the flags");
static PendingOutput pending_outputs[kMaxPendingOutputs];

// Safe in a signal handler: loads, unlink and stores.
void RemovePendingOutput()
{
    for (PendingOutput& pending : pending_outputs) {
        if (!pending.in_use.load(std::memory_order_acquire)) continue;
        unlink(pending.path);
        pending.in_use.store(0, std::memory_order_release);
    }
}

// With the interrupt lock held. A slot is always free: the command line
// allows no more files at once than there are slots.
static void AddPendingOutput(const char* path)
{
    for (PendingOutput& pending : pending_outputs) {
        if (pending.in_use.load(std::memory_order_relaxed)) continue;
        snprintf(pending.path, sizeof pending.path, "%s", path);
        pending.in_use.store(1, std::memory_order_release);
        return;
    }
}

// With the interrupt lock held.
static void DropPendingOutput(const char* path)
{
    for (PendingOutput& pending : pending_outputs) {
        if (!pending.in_use.load(std::memory_order_relaxed) || strcmp(pending.path, path) != 0) continue;
        pending.in_use.store(0, std::memory_order_release);
        return;
    }
}

// Makes the temporary file named by output->temporary_path's template and
// notes it for removal on an interrupt, both under the interrupt lock, so
// that no interrupt comes between them. The descriptor, or -1 with *error.
static int MakePendingTemporary(OutputFile* output, int* error)
{
    HoldInterrupts();
    int descriptor = mkstemps(output->temporary_path, kTemporarySuffixLength);
    *error = errno;
    if (descriptor >= 0) AddPendingOutput(output->temporary_path);
    ReleaseInterrupts();
    return descriptor;
}

// The file a new output gets: readable and writable as the umask allows.
static mode_t NewFileMode()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The temporary file takes the permissions of the file it is to replace (a
// new output's otherwise), and its owner and group where this process may
// give them: root may, others may still set a group they belong to; a
// refusal is no failure. The owner first, since a change of owner clears
// set-id bits; those are not carried to the new content anyway.
static int TakeModeOfReplaced(int descriptor, const char* final_path)
{
    struct stat old;
    if (stat(final_path, &old) != 0 || !S_ISREG(old.st_mode)) return fchmod(descriptor, NewFileMode());
    if (fchown(descriptor, old.st_uid, old.st_gid) != 0) {
        int group_kept = fchown(descriptor, static_cast<uid_t>(-1), old.st_gid) == 0;
        (void)group_kept;
    }
    return fchmod(descriptor, old.st_mode & 0777);
}

static int OpenInPlace(OutputFile* output, char (&why)[kReasonSize])
{
    int descriptor = open(output->final_path, O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        SetReason(why, "%s", DescribeSystemError(static_cast<unsigned long>(errno)));
        return 0;
    }
    output->handle = HandleOf(descriptor);
    return 1;
}

int BeginOutputFile(const char* path, OutputFile* output, char (&why)[kReasonSize])
{
    memset(output, 0, sizeof *output);
    size_t folder_length = FolderLengthOf(path);
    if (strlen(path) >= kOutputPathSize || folder_length + sizeof kTemporaryName > kOutputPathSize) {
        SetReason(why, "the path is too long");
        return 0;
    }
    snprintf(output->final_path, sizeof output->final_path, "%s", path);
    struct stat info;
    if (stat(path, &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            SetReason(why, "it is a folder");
            return 0;
        }
        if (S_ISCHR(info.st_mode)) return OpenInPlace(output, why);
        if (!S_ISREG(info.st_mode)) {
            SetReason(why, "it is neither a file nor a character device");
            return 0;
        }
        if (!(info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) {
            SetReason(why, "the file is read-only");
            return 0;
        }
    }
    memcpy(output->temporary_path, path, folder_length);
    memcpy(output->temporary_path + folder_length, kTemporaryName, sizeof kTemporaryName);
    int error = 0;
    int descriptor = MakePendingTemporary(output, &error);
    if (descriptor < 0) {
        SetReason(why, "%s", error == ENOENT || error == ENOTDIR ? "its folder does not exist"
                                                                 : DescribeSystemError(static_cast<unsigned long>(error)));
        output->temporary_path[0] = '\0';
        return 0;
    }
    output->handle = HandleOf(descriptor);
    return 1;
}

int BeginStandardOutput(OutputFile* output, char (&why)[kReasonSize])
{
    memset(output, 0, sizeof *output);
    struct stat info;
    if (fstat(STDOUT_FILENO, &info) != 0) return SetReason(why, "there is no standard output");
    if (isatty(STDOUT_FILENO)) return SetReason(why, "standard output is a terminal; redirect it to a file or a pipe");
    const char* folder = getenv("TMPDIR");
    if (!folder || !folder[0]) folder = "/tmp";
    size_t length = strlen(folder);
    const char* separator = folder[length - 1] == '/' ? "" : "/";
    if (length + strlen(separator) + sizeof kTemporaryName > kOutputPathSize)
        return SetReason(why, "the temporary folder '%s' is too long", folder);
    snprintf(output->temporary_path, sizeof output->temporary_path, "%s%s%s", folder, separator, kTemporaryName);
    snprintf(output->final_path, sizeof output->final_path, "-");
    // A reader that goes away makes the copy fail with a message, rather
    // than end the program before it has removed its temporary file.
    signal(SIGPIPE, SIG_IGN);
    int error = 0;
    int descriptor = MakePendingTemporary(output, &error);
    if (descriptor < 0) {
        output->temporary_path[0] = '\0';
        return SetReason(why, "cannot make a temporary file in '%s': %s", folder,
                         DescribeSystemError(static_cast<unsigned long>(error)));
    }
    output->handle = HandleOf(descriptor);
    output->to_standard_output = 1;
    return 1;
}

int OpenOutputForWriting(OutputFile* output, char (&why)[kReasonSize])
{
    if (!output->handle) {
        SetReason(why, "the file is not open");
        return 0;
    }
    return 1;
}

int WriteOutputAt(void* context, uint64_t offset, const uint8_t* bytes, size_t size)
{
    OutputFile* output = static_cast<OutputFile*>(context);
    if (output->write_failed || !output->handle) return 0;
    while (size > 0) {
        ssize_t written = pwrite(DescriptorOf(*output), bytes, size, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            SetReason(output->why, "%s", DescribeSystemError(static_cast<unsigned long>(written < 0 ? errno : ENOSPC)));
            output->write_failed = 1;
            return 0;
        }
        bytes += written;
        offset += static_cast<uint64_t>(written);
        size -= static_cast<size_t>(written);
    }
    return 1;
}

int ReadOutputAt(void* context, uint64_t offset, uint8_t* bytes, size_t size)
{
    OutputFile* output = static_cast<OutputFile*>(context);
    if (!output->handle) return 0;
    while (size > 0) {
        ssize_t got = pread(DescriptorOf(*output), bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return 0;
        bytes += got;
        offset += static_cast<uint64_t>(got);
        size -= static_cast<size_t>(got);
    }
    return 1;
}

// Makes the temporary file complete on the disk (or the device's writes
// done) and closes it; 0 with the reason when the system could not.
static int CloseOutput(OutputFile* output, int complete, char (&why)[kReasonSize])
{
    if (!output->handle) return 1;
    int descriptor = DescriptorOf(*output);
    output->handle = nullptr;
    int error = 0;
    // A copy for standard output goes once copied: it need not reach the disk.
    if (complete && output->temporary_path[0] && !output->to_standard_output) {
        if (TakeModeOfReplaced(descriptor, output->final_path) != 0 || fsync(descriptor) != 0) error = errno;
    }
    if (close(descriptor) != 0 && !error && complete) error = errno;
    if (!error) return 1;
    SetReason(why, "%s", DescribeSystemError(static_cast<unsigned long>(error)));
    return 0;
}

// 1 when the folder of the final file is still there.
static int OutputFolderExists(const OutputFile& output)
{
    char folder[kOutputPathSize];
    size_t folder_length = FolderLengthOf(output.final_path);
    if (folder_length == 0) return IsFolder(".");
    memcpy(folder, output.final_path, folder_length);
    folder[folder_length] = '\0';
    return IsFolder(folder);
}

// Renames unless the destination exists: in one step where the file system
// can, else by a second link to the file, which fails alike.
static int RenameKeepingExisting(const char* from, const char* to)
{
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 1;
    if (errno != EINVAL && errno != ENOSYS) return 0;
    if (link(from, to) != 0) return 0;
    unlink(from);
    return 1;
}

// The whole temporary file to stdout, from its start.
static int CopyToStandardOutput(int descriptor, char (&why)[kReasonSize])
{
    fflush(stdout);
    static uint8_t piece[1 << 16];
    off_t offset = 0;
    for (;;) {
        ssize_t got = pread(descriptor, piece, sizeof piece, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return SetReason(why, "%s", DescribeSystemError(static_cast<unsigned long>(errno)));
        if (got == 0) return 1;
        offset += got;
        for (ssize_t sent = 0; sent < got;) {
            ssize_t written = write(STDOUT_FILENO, piece + sent, static_cast<size_t>(got - sent));
            if (written < 0 && errno == EINTR) continue;
            if (written < 0 && errno == EPIPE) return SetReason(why, "the reader of standard output has gone");
            if (written <= 0)
                return SetReason(why, "%s", DescribeSystemError(static_cast<unsigned long>(written < 0 ? errno : ENOSPC)));
            sent += written;
        }
    }
}

int CommitOutputFile(OutputFile* output, char (&why)[kReasonSize])
{
    if (output->to_standard_output) {
        if (!output->handle) return SetReason(why, "the file is not open");
        if (!CopyToStandardOutput(DescriptorOf(*output), why)) return 0;
        AbandonOutputFile(output);
        return 1;
    }
    if (!CloseOutput(output, 1, why)) return 0;
    if (!output->temporary_path[0]) return 1;
    HoldInterrupts();
    int renamed = output->keep_existing ? RenameKeepingExisting(output->temporary_path, output->final_path)
                                        : rename(output->temporary_path, output->final_path) == 0;
    int error = errno;
    if (renamed) {
        DropPendingOutput(output->temporary_path);
        output->temporary_path[0] = '\0';
    }
    ReleaseInterrupts();
    if (renamed) return 1;
    if (error == EEXIST) SetReason(why, "a file of that name came meanwhile, which --no-clobber leaves");
    else
        SetReason(why, "%s", OutputFolderExists(*output) ? DescribeSystemError(static_cast<unsigned long>(error))
                                                         : "its folder no longer exists");
    return 0;
}

void AbandonOutputFile(OutputFile* output)
{
    char why[kReasonSize];
    CloseOutput(output, 0, why);
    if (!output->temporary_path[0]) return;
    HoldInterrupts();
    unlink(output->temporary_path);
    DropPendingOutput(output->temporary_path);
    output->temporary_path[0] = '\0';
    ReleaseInterrupts();
}

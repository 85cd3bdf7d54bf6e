// The output's temporary file: created beside the final name, written with
// positioned writes (WriteFile with an OVERLAPPED offset), given the replaced
// file's access list, then moved into place (so that a hard link to the old
// file keeps the old content).
#include "host/platform/output_file.h"

#include "host/platform/interrupts.h"
#include "host/platform/system_error.h"
#include "host/platform/system_folders.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The outputs being written, for RemovePendingOutput; set and cleared while
// the interrupt lock is held.
static OutputFile* pending_outputs[kMaxPendingOutputs];

void RemovePendingOutput()
{
    for (OutputFile*& pending : pending_outputs) {
        if (!pending) continue;
        if (pending->handle) CloseHandle(pending->handle);
        pending->handle = nullptr;
        DeleteFileA(pending->temporary_path);
        pending = nullptr;
    }
}

// With the interrupt lock held. A slot is always free: the command line
// allows no more files at once than there are slots.
static void AddPendingOutput(OutputFile* output)
{
    for (OutputFile*& pending : pending_outputs) {
        if (pending) continue;
        pending = output;
        return;
    }
}

// With the interrupt lock held.
static void DropPendingOutput(OutputFile* output)
{
    for (OutputFile*& pending : pending_outputs)
        if (pending == output) pending = nullptr;
}

// Makes a temporary file in folder and notes it for removal on an
// interrupt, both under the interrupt lock, so that no interrupt comes
// between them. 0 with *error when it cannot be made.
static int MakePendingTemporary(const char* folder, OutputFile* output, DWORD* error)
{
    HoldInterrupts();
    int made = GetTempFileNameA(folder, "zqh", 0, output->temporary_path) != 0;
    *error = GetLastError();
    if (made) AddPendingOutput(output);
    ReleaseInterrupts();
    return made;
}

int BeginOutputFile(const char* path, OutputFile* output, char (&why)[kReasonSize])
{
    memset(output, 0, sizeof *output);
    char* file_part = nullptr;
    DWORD length = GetFullPathNameA(path, kOutputPathSize, output->final_path, &file_part);
    if (length == 0 || length >= kOutputPathSize || !file_part) {
        SetReason(why, "the path is too long");
        return 0;
    }
    DWORD attributes = GetFileAttributesA(output->final_path);
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
        SetReason(why, "%s", attributes & FILE_ATTRIBUTE_DIRECTORY ? "it is a folder" : "the file is read-only");
        return 0;
    }
    char folder[kOutputPathSize];
    size_t folder_length = static_cast<size_t>(file_part - output->final_path);
    memcpy(folder, output->final_path, folder_length);
    folder[folder_length] = '\0';
    DWORD error = 0;
    int made = MakePendingTemporary(folder, output, &error);
    if (!made) {
        SetReason(why, "%s",
                  error == ERROR_DIRECTORY || error == ERROR_PATH_NOT_FOUND ? "its folder does not exist"
                                                                            : DescribeSystemError(error));
        output->temporary_path[0] = '\0';
        return 0;
    }
    return 1;
}

int BeginStandardOutput(OutputFile* output, char (&why)[kReasonSize])
{
    memset(output, 0, sizeof *output);
    HANDLE standard = GetStdHandle(STD_OUTPUT_HANDLE);
    if (standard == INVALID_HANDLE_VALUE || !standard) return SetReason(why, "there is no standard output");
    DWORD mode = 0;
    if (GetConsoleMode(standard, &mode))
        return SetReason(why, "standard output is a console; redirect it to a file or a pipe");
    char folder[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length >= sizeof folder) return SetReason(why, "cannot find the temporary folder");
    snprintf(output->final_path, sizeof output->final_path, "-");
    DWORD error = 0;
    int made = MakePendingTemporary(folder, output, &error);
    if (!made) {
        output->temporary_path[0] = '\0';
        return SetReason(why, "cannot make a temporary file in '%s': %s", folder, DescribeSystemError(error));
    }
    output->to_standard_output = 1;
    return 1;
}

int OpenOutputForWriting(OutputFile* output, char (&why)[kReasonSize])
{
    // Read access too: the system's encoders may read back what they wrote.
    HANDLE file = CreateFileA(output->temporary_path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        SetReason(why, "%s", DescribeSystemError(GetLastError()));
        return 0;
    }
    output->handle = file;
    return 1;
}

// Writes in pieces below 2 GiB, WriteFile's count being 32 bits.
int WriteOutputAt(void* context, uint64_t offset, const uint8_t* bytes, size_t size)
{
    OutputFile* output = static_cast<OutputFile*>(context);
    if (output->write_failed || !output->handle) return 0;
    while (size > 0) {
        DWORD piece = size > (DWORD{1} << 30) ? DWORD{1} << 30 : static_cast<DWORD>(size);
        OVERLAPPED place = {};
        place.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
        place.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD written = 0;
        BOOL wrote = WriteFile(output->handle, bytes, piece, &written, &place);
        if (!wrote || written != piece) {
            // A write that succeeds short leaves no error code of its own.
            SetReason(output->why, "%s", wrote ? "the disk is full" : DescribeSystemError(GetLastError()));
            output->write_failed = 1;
            return 0;
        }
        bytes += piece;
        offset += piece;
        size -= piece;
    }
    return 1;
}

int ReadOutputAt(void* context, uint64_t offset, uint8_t* bytes, size_t size)
{
    OutputFile* output = static_cast<OutputFile*>(context);
    if (!output->handle) return 0;
    while (size > 0) {
        DWORD piece = size > (DWORD{1} << 30) ? DWORD{1} << 30 : static_cast<DWORD>(size);
        OVERLAPPED place = {};
        place.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
        place.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        if (!ReadFile(output->handle, bytes, piece, &got, &place) || got != piece) return 0;
        bytes += piece;
        offset += piece;
        size -= piece;
    }
    return 1;
}

// Closes the temporary file; 0 when the system could not complete it.
static int CloseTemporaryFile(OutputFile* output, char (&why)[kReasonSize])
{
    if (!output->handle) return 1;
    int closed = CloseHandle(output->handle);
    if (!closed) SetReason(why, "%s", DescribeSystemError(GetLastError()));
    output->handle = nullptr;
    return closed;
}

// 1 when the folder of the final file is still there.
static int OutputFolderExists(const OutputFile& output)
{
    char folder[kOutputPathSize];
    memcpy(folder, output.final_path, sizeof folder);
    size_t folder_length = FolderLengthOf(folder);
    if (folder_length == 0) return 1;
    folder[folder_length] = '\0';
    DWORD attributes = GetFileAttributesA(folder);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The whole temporary file to stdout, from its start, through the handle
// open for writing it (which reads too).
static int CopyToStandardOutput(OutputFile* output, char (&why)[kReasonSize])
{
    fflush(stdout);
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(output->handle, &size)) return SetReason(why, "%s", DescribeSystemError(GetLastError()));
    HANDLE standard = GetStdHandle(STD_OUTPUT_HANDLE);
    static uint8_t piece[1 << 16];
    for (uint64_t offset = 0; offset < static_cast<uint64_t>(size.QuadPart);) {
        uint64_t rest = static_cast<uint64_t>(size.QuadPart) - offset;
        DWORD wanted = rest < sizeof piece ? static_cast<DWORD>(rest) : static_cast<DWORD>(sizeof piece);
        if (!ReadOutputAt(output, offset, piece, wanted)) return SetReason(why, "the temporary file could not be read");
        offset += wanted;
        for (DWORD sent = 0; sent < wanted;) {
            DWORD written = 0;
            if (!WriteFile(standard, piece + sent, wanted - sent, &written, nullptr) || written == 0) {
                DWORD error = GetLastError();
                if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED)
                    return SetReason(why, "the reader of standard output has gone");
                return SetReason(why, "%s", written == 0 && !error ? "the disk is full" : DescribeSystemError(error));
            }
            sent += written;
        }
    }
    return 1;
}

// The temporary file takes the access list of the file it is to replace, so
// that the output keeps who may read and write it; a new file has its
// folder's. Only when they differ: set alike, an access list would still be
// written again. Nothing when the old file's cannot be read.
static void TakeAccessOfReplaced(const OutputFile& output)
{
    const SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION;
    DWORD old_size = 0;
    DWORD new_size = 0;
    GetFileSecurityA(output.final_path, what, nullptr, 0, &old_size);
    GetFileSecurityA(output.temporary_path, what, nullptr, 0, &new_size);
    if (old_size == 0 || new_size == 0) return;
    void* old_access = malloc(old_size);
    void* new_access = malloc(new_size);
    if (old_access && new_access && GetFileSecurityA(output.final_path, what, old_access, old_size, &old_size) &&
        GetFileSecurityA(output.temporary_path, what, new_access, new_size, &new_size) &&
        (old_size != new_size || memcmp(old_access, new_access, old_size) != 0))
        SetFileSecurityA(output.temporary_path, what, old_access);
    free(old_access);
    free(new_access);
}

int CommitOutputFile(OutputFile* output, char (&why)[kReasonSize])
{
    if (output->to_standard_output) {
        if (!output->handle) return SetReason(why, "the file is not open");
        if (!CopyToStandardOutput(output, why)) return 0;
        AbandonOutputFile(output);
        return 1;
    }
    if (!CloseTemporaryFile(output, why)) return 0;
    TakeAccessOfReplaced(*output);
    DWORD replace = output->keep_existing ? 0 : MOVEFILE_REPLACE_EXISTING;
    if (!MoveFileExA(output->temporary_path, output->final_path, replace)) {
        DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
            SetReason(why, "a file of that name came meanwhile, which --no-clobber leaves");
        else
            SetReason(why, "%s", OutputFolderExists(*output) ? DescribeSystemError(error) : "its folder no longer exists");
        return 0;
    }
    HoldInterrupts();
    DropPendingOutput(output);
    ReleaseInterrupts();
    output->temporary_path[0] = '\0';
    return 1;
}

void AbandonOutputFile(OutputFile* output)
{
    char why[kReasonSize];
    HoldInterrupts();
    CloseTemporaryFile(output, why);
    if (output->temporary_path[0]) DeleteFileA(output->temporary_path);
    output->temporary_path[0] = '\0';
    DropPendingOutput(output);
    ReleaseInterrupts();
}

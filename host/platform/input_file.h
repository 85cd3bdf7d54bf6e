// Input files. A regular file is read through a mapping, one view of the file
// at a time: a file may be larger than the address space (3 GiB in a 32-bit
// process), and the pages of a view count towards the process's resident
// memory while it is mapped. Anything else that opens for reading (a pipe, a
// terminal, a device) is read as a stream.
#pragma once

#include "host/base/reason.h"

#include <cstddef>
#include <cstdint>

struct InputFile;

// Opens an existing file for reading: *mapped is 1 and *size its size for a
// regular file (nothing is mapped yet), 0 for a stream. 0 with the reason
// when it cannot be opened (missing, a folder, no access).
int OpenInputFile(const char* path, InputFile** file, uint64_t* size, int* mapped, char (&why)[kReasonSize]);
// Standard input, opened as OpenInputFile opens a file: mapped when it is a
// regular file (redirected from one), else a stream. Closing it leaves the
// process's own standard input as it is.
int OpenStandardInput(InputFile** file, uint64_t* size, int* mapped, char (&why)[kReasonSize]);
// Mapped files: views must begin at a multiple of this.
uint64_t InputViewAlignment(const InputFile* file);
// Mapped files: maps bytes [offset, offset + bytes) of the file in place of
// the view mapped before (which becomes invalid). Null with the reason when
// it cannot.
const uint8_t* MapInputView(InputFile* file, uint64_t offset, size_t bytes, char (&why)[kReasonSize]);
// Streams: reads what comes, at most `bytes`, waiting for at least one byte;
// *got is 0 only at the end. 0 with the reason when the read fails.
int ReadInputStream(InputFile* file, uint8_t* buffer, size_t bytes, size_t* got, char (&why)[kReasonSize]);
// Unmaps the view and closes the file; nothing for null.
void CloseInputFile(InputFile* file);

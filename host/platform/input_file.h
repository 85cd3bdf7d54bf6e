// Input files read through a mapping, one view of the file at a time: a file
// may be larger than the address space (3 GiB in a 32-bit process), and the
// pages of a view count towards the process's resident memory while it is
// mapped.
#pragma once

#include "host/base/reason.h"

#include <cstddef>
#include <cstdint>

struct InputFile;

// Opens an existing file for reading and tells its size; nothing is mapped
// yet. 0 with the reason when it cannot be opened or mapped (an empty file
// cannot).
int OpenInputFile(const char* path, InputFile** file, uint64_t* size, char (&why)[kReasonSize]);
// Views must begin at a multiple of this.
uint64_t InputViewAlignment(const InputFile* file);
// Maps bytes [offset, offset + bytes) of the file in place of the view mapped
// before (which becomes invalid). Null with the reason when it cannot.
const uint8_t* MapInputView(InputFile* file, uint64_t offset, size_t bytes, char (&why)[kReasonSize]);
// Unmaps the view and closes the file; nothing for null.
void CloseInputFile(InputFile* file);

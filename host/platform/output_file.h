// The output file: written under a temporary name beside the final one, which
// it replaces only once it is complete, so that an output that cannot be
// finished leaves nothing under the output's name.
#pragma once

#include "host/base/reason.h"

#include <cstddef>
#include <cstdint>

constexpr size_t kOutputPathSize = 260;
// Outputs being written at once (one per file of a batch at work), each of
// which an interrupt or a crash removes.
constexpr int kMaxPendingOutputs = 1024;

struct OutputFile {
    char final_path[kOutputPathSize];      // absolute on Windows, as given natively
    char temporary_path[kOutputPathSize];  // empty when there is no temporary file
    void* handle;                          // the temporary file open for writing; null when not
    char why[kReasonSize];                 // why the first failed write failed
    int write_failed;
    int keep_existing;                     // set after BeginOutputFile: the commit never replaces a file
    int to_standard_output;                // the temporary file is copied to stdout by the commit
};

// Checks the output name and creates the temporary file beside it, so that an
// unwritable output is reported before any work. 0 with the reason when not.
int BeginOutputFile(const char* path, OutputFile* output, char (&why)[kReasonSize]);
// Standard output ("-"): the image is written into a temporary file in the
// system's temporary folder and copied to stdout once complete, so that the
// writers may seek as they do in a file and a reader never gets part of an
// image that failed. A terminal is refused, as an image on it helps no one.
// 0 with the reason when not.
int BeginStandardOutput(OutputFile* output, char (&why)[kReasonSize]);
// Opens the temporary file for the writes below. 0 with the reason when not.
int OpenOutputForWriting(OutputFile* output, char (&why)[kReasonSize]);
// Writes bytes at offset of the temporary file; 1 on success. The first
// failure is kept in output->why. `context` is the OutputFile, so that this
// serves as the image writers' sink.
int WriteOutputAt(void* context, uint64_t offset, const uint8_t* bytes, size_t size);
// Reads back size bytes at offset of what was written (a writer that links
// its parts, as TIFF's pages, reads its own file). 1 when all were there.
int ReadOutputAt(void* context, uint64_t offset, uint8_t* bytes, size_t size);
// Closes the temporary file and puts it in place of the final one (with
// keep_existing, only when no file of that name has come meanwhile). 0 with
// the reason when not; the temporary file is then still there for
// AbandonOutputFile.
int CommitOutputFile(OutputFile* output, char (&why)[kReasonSize]);
// Closes and removes the temporary file of an output that is not going to be
// written; nothing when there is none.
void AbandonOutputFile(OutputFile* output);

// Removes the temporary files of the outputs being written, if any: what an
// interrupt leaves of the run. Called by the interrupt watcher while it holds
// the interrupt lock (host/platform/interrupts.h), and by the crash handlers:
// natively from a signal handler, where it does nothing but unlink the file.
void RemovePendingOutput();

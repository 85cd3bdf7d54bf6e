// What the native output file gives the other native pieces: its open file
// by a name the image writers can open, and the removal of an unfinished
// temporary file when an interrupt ends the program.
#pragma once

#include "host/platform/output_file.h"

// "/proc/self/fd/N" for the output's open file: opening it opens that file
// itself, whatever has become of its name in the folder meanwhile. 0 when
// the output is not open.
int OutputDescriptorPath(const OutputFile& output, char (&path)[32]);

// Removes the temporary file of the output being written, if any. Called by
// the interrupt watcher while it holds the interrupt lock.
void RemovePendingOutput();

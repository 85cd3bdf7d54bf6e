// The output file as a COM stream for the system's encoders, so that their
// writes go through the host's own checked, gathered writes: an encoder that
// ignores a failed write (Wine's TIFF encoder does) cannot then make a cut
// short file pass for a whole one.
#pragma once

#include "host/platform/output_file.h"
#include "host/rows/write_buffer.h"

// An IStream (as void*, the file that implements it being written against the
// C form of the COM headers) over the buffer, which writes into output; reads
// go to the file. Null when there is no memory. Released like any IStream.
void* CreateOutputStream(OutputFile* output, WriteBuffer* buffer);

// Gathers the image writers' many small writes into few large ones: each
// write to the file costs a call into the system (under Wine a round trip to
// its server), and a BMP file gets one write per row. Writes that continue
// the gathered bytes, forward (PNG chunks) or backward (BMP rows, stored
// bottom-up and produced top to bottom), are gathered; any other write sends
// what is gathered first.
#pragma once

#include "imageio/bmp_write.h"

#include <cstddef>
#include <cstdint>

constexpr size_t kWriteBufferBytes = size_t{4} << 20;

// The file's positioned read, for reading back what was written.
using ReadAtProc = int (*)(void* context, uint64_t offset, uint8_t* bytes, size_t size);

struct WriteBuffer {
    WriteAtProc write_at;  // the file's own positioned write
    ReadAtProc read_at;    // and read
    void* context;
    uint8_t* bytes;        // kWriteBufferBytes
    uint64_t origin;       // the file offset of bytes[0] (modulo 2^64)
    size_t low;            // bytes[low, high) are gathered and not yet written
    size_t high;
    uint64_t last_offset;  // of the last write: the direction the writing goes
    uint64_t end;          // where appended bytes go next
    int failed;
};

// 0 when there is no memory for the buffer.
int BeginWriteBuffer(WriteAtProc write_at, ReadAtProc read_at, void* context, WriteBuffer* buffer);
// The writers' sinks (WriteAtProc and WriteProc); context is the WriteBuffer.
// A failure of the file's write is kept: every later write and the flush fail.
int BufferedWriteAt(void* context, uint64_t offset, const uint8_t* bytes, size_t size);
int BufferedAppend(void* context, const uint8_t* bytes, size_t size);
// Reads back what was written, gathered or not (the gathered bytes are
// written first). 1 when all were there.
int BufferedReadAt(void* context, uint64_t offset, uint8_t* bytes, size_t size);
// Writes what is gathered; 1 when every write succeeded.
int FlushWriteBuffer(WriteBuffer* buffer);
void EndWriteBuffer(WriteBuffer* buffer);

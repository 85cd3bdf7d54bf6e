/*
 * Gathers adjoining writes in one block of memory and passes them to the file as a single write.
 * The pending bytes are bytes[low, high), which belong at file offset origin + low; low equal to
 * high means none are pending. A piece that joins neither end flushes the block and starts a new
 * one. EndWriteBuffer only frees memory, so FlushWriteBuffer has to come before it or the pending
 * bytes are lost.
 */
#include "host/rows/write_buffer.h"

#include <cstdlib>
#include <cstring>

int BeginWriteBuffer(WriteAtProc write_at, ReadAtProc read_at, void* context, WriteBuffer* buffer)
{
    memset(buffer, 0, sizeof *buffer);
    buffer->write_at = write_at;
    buffer->read_at = read_at;
    buffer->context = context;
    buffer->bytes = static_cast<uint8_t*>(malloc(kWriteBufferBytes));
    return buffer->bytes != nullptr;
}

int FlushWriteBuffer(WriteBuffer* buffer)
{
    if (!buffer->failed && buffer->high > buffer->low &&
        !buffer->write_at(buffer->context, buffer->origin + buffer->low, buffer->bytes + buffer->low,
                          buffer->high - buffer->low))
        buffer->failed = 1;
    buffer->low = 0;
    buffer->high = 0;
    return !buffer->failed;
}

int BufferedWriteAt(void* context, uint64_t offset, const uint8_t* bytes, size_t size)
{
    WriteBuffer* buffer = static_cast<WriteBuffer*>(context);
    if (buffer->failed) return 0;
    // An equal offset counts as forward, and so does the first write, since last_offset starts at
    // 0.
    int backward = offset < buffer->last_offset;
    buffer->last_offset = offset;
    if (buffer->high > buffer->low) {
        if (offset == buffer->origin + buffer->high && size <= kWriteBufferBytes - buffer->high) {
            memcpy(buffer->bytes + buffer->high, bytes, size);
            buffer->high += size;
            return 1;
        }
        // Joins in front: with pending bytes from file offset 9000 at low 3000, 300 bytes for
        // offset 8700 move low to 2700.
        if (offset + size == buffer->origin + buffer->low && size <= buffer->low) {
            buffer->low -= size;
            memcpy(buffer->bytes + buffer->low, bytes, size);
            return 1;
        }
        if (!FlushWriteBuffer(buffer)) return 0;
    }
    // Over 2 MiB a piece goes straight to the file; the flush above has already sent the older
    // bytes, so the order holds.
    if (size > kWriteBufferBytes / 2) {
        if (buffer->write_at(buffer->context, offset, bytes, size)) return 1;
        buffer->failed = 1;
        return 0;
    }
    // The bytes go to the end of the buffer when the writing goes backward,
    // so that the writes before them find room; the origin may wrap around
    // below 0, since only origin + position is ever used.
    buffer->low = backward ? kWriteBufferBytes - size : 0;
    buffer->high = buffer->low + size;
    // Going backward, 1000 bytes for offset 5000 get low 4193304; origin wraps, yet origin + low
    // is 5000 again.
    buffer->origin = offset - buffer->low;
    memcpy(buffer->bytes + buffer->low, bytes, size);
    return 1;
}

int BufferedAppend(void* context, const uint8_t* bytes, size_t size)
{
    WriteBuffer* buffer = static_cast<WriteBuffer*>(context);
    if (!BufferedWriteAt(buffer, buffer->end, bytes, size)) return 0;
    // Moves only after a successful append; positioned writes leave end alone.
    buffer->end += size;
    return 1;
}

int BufferedReadAt(void* context, uint64_t offset, uint8_t* bytes, size_t size)
{
    WriteBuffer* buffer = static_cast<WriteBuffer*>(context);
    // Flushed first, since the file does not have the pending bytes yet; without a read_at the
    // result is 0.
    return FlushWriteBuffer(buffer) && buffer->read_at && buffer->read_at(buffer->context, offset, bytes, size);
}

void EndWriteBuffer(WriteBuffer* buffer)
{
    free(buffer->bytes);
    buffer->bytes = nullptr;
}

// The C form of the COM interfaces: a stream is a record whose first member
// points to the table of its methods.
#define CINTERFACE
#define COBJMACROS
#include "host/platform/win32/output_stream.h"

#include <windows.h>
#include <objidl.h>

#include <cstdlib>

// The record behind the IStream pointer that an encoder holds. Writes go through the buffer and
// reads go to the file's handle, each at the position kept here, which Seek moves. Release frees
// the record alone, so the output file and the buffer must outlive the last reference.
struct OutputStream {
    IStreamVtbl* methods;  // first: an IStream* points here
    LONG references;
    OutputFile* output;
    WriteBuffer* buffer;
    uint64_t position;
    uint64_t size;  // the end of the furthest write
};

static OutputStream* StreamOf(IStream* stream) { return reinterpret_cast<OutputStream*>(stream); }

static HRESULT STDMETHODCALLTYPE StreamQueryInterface(IStream* stream, REFIID id, void** object)
{
    if (!object) return E_POINTER;
    // IStream extends ISequentialStream, which extends IUnknown, so one table and one pointer
    // answer for all three.
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_ISequentialStream) || IsEqualIID(id, IID_IStream)) {
        *object = stream;
        // The pointer handed out is a reference of its own, given back with a Release.
        InterlockedIncrement(&StreamOf(stream)->references);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

static ULONG STDMETHODCALLTYPE StreamAddRef(IStream* stream)
{
    return static_cast<ULONG>(InterlockedIncrement(&StreamOf(stream)->references));
}

static ULONG STDMETHODCALLTYPE StreamRelease(IStream* stream)
{
    LONG left = InterlockedDecrement(&StreamOf(stream)->references);
    // The test uses the value the decrement returned: reading the field again could see another
    // thread's change, or a record already freed.
    if (left == 0) free(StreamOf(stream));
    return static_cast<ULONG>(left);
}

// Reads what was written: the gathered bytes go to the file first.
static HRESULT STDMETHODCALLTYPE StreamRead(IStream* stream, void* bytes, ULONG count, ULONG* read)
{
    OutputStream* self = StreamOf(stream);
    if (read) *read = 0;
    if (!FlushWriteBuffer(self->buffer)) return STG_E_READFAULT;
    // The place of the read goes in as two 32-bit halves: position 0x100000010 gives Offset 0x10
    // and OffsetHigh 1.
    OVERLAPPED place = {};
    place.Offset = static_cast<DWORD>(self->position & 0xFFFFFFFFu);
    place.OffsetHigh = static_cast<DWORD>(self->position >> 32);
    DWORD got = 0;
    // A read at a given place that starts at the end of the file fails with ERROR_HANDLE_EOF. That
    // is no fault here: got stays 0 and the caller receives S_FALSE.
    if (!ReadFile(self->output->handle, bytes, count, &got, &place) && GetLastError() != ERROR_HANDLE_EOF)
        return STG_E_READFAULT;
    self->position += got;
    if (read) *read = got;
    return got == count ? S_OK : S_FALSE;
}

static HRESULT STDMETHODCALLTYPE StreamWrite(IStream* stream, const void* bytes, ULONG count, ULONG* written)
{
    OutputStream* self = StreamOf(stream);
    if (written) *written = 0;
    // When the buffer refuses the bytes, position and size stay as they were and the count written
    // stays 0.
    if (!BufferedWriteAt(self->buffer, self->position, static_cast<const uint8_t*>(bytes), count))
        return STG_E_MEDIUMFULL;
    self->position += count;
    // Writing over earlier bytes does not lengthen the stream: with size 100, 30 bytes at 20 leave
    // it at 100, while 90 bytes at 20 raise it to 110.
    if (self->position > self->size) self->size = self->position;
    if (written) *written = count;
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE StreamSeek(IStream* stream, LARGE_INTEGER move, DWORD origin,
                                            ULARGE_INTEGER* new_position)
{
    OutputStream* self = StreamOf(stream);
    int64_t base = 0;
    switch (origin) {
    case STREAM_SEEK_SET:
        break;
    case STREAM_SEEK_CUR:
        base = static_cast<int64_t>(self->position);
        break;
    case STREAM_SEEK_END:
        base = static_cast<int64_t>(self->size);
        break;
    default:
        return STG_E_INVALIDFUNCTION;
    }
    // A move to before the start is refused and the position kept: from base 100, -100 leads to 0
    // and -101 fails. A position past the end is accepted, and size follows only when something is
    // written there.
    if (move.QuadPart < -base) return STG_E_INVALIDFUNCTION;
    self->position = static_cast<uint64_t>(base + move.QuadPart);
    if (new_position) new_position->QuadPart = self->position;
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE StreamSetSize(IStream* stream, ULARGE_INTEGER new_size)
{
    OutputStream* self = StreamOf(stream);
    // Gathered bytes must reach the file before its length changes; written afterwards, they could
    // lengthen a file that was just cut.
    if (!FlushWriteBuffer(self->buffer)) return STG_E_MEDIUMFULL;
    LARGE_INTEGER end = {};
    end.QuadPart = static_cast<LONGLONG>(new_size.QuadPart);
    // SetEndOfFile cuts or extends at the handle's own file pointer, so that is moved first. The
    // stream's position is not touched.
    if (!SetFilePointerEx(self->output->handle, end, nullptr, FILE_BEGIN) || !SetEndOfFile(self->output->handle))
        return STG_E_MEDIUMFULL;
    self->size = new_size.QuadPart;
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE StreamCopyTo(IStream*, IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*)
{
    return E_NOTIMPL;
}

// The writes are completed by the host once the encoder is done.
static HRESULT STDMETHODCALLTYPE StreamCommit(IStream*, DWORD) { return S_OK; }

static HRESULT STDMETHODCALLTYPE StreamRevert(IStream*) { return E_NOTIMPL; }

static HRESULT STDMETHODCALLTYPE StreamLockRegion(IStream*, ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    return STG_E_INVALIDFUNCTION;
}

static HRESULT STDMETHODCALLTYPE StreamStat(IStream* stream, STATSTG* stat, DWORD)
{
    if (!stat) return STG_E_INVALIDPOINTER;
    // Clearing the record also leaves the name null, whatever the flags ask for, so the caller has
    // no string to free.
    ZeroMemory(stat, sizeof *stat);
    stat->type = STGTY_STREAM;
    // This is the tracked size, which counts bytes still waiting in the buffer; the file itself
    // may be shorter at this moment.
    stat->cbSize.QuadPart = StreamOf(stream)->size;
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE StreamClone(IStream*, IStream** clone)
{
    if (clone) *clone = nullptr;
    return E_NOTIMPL;
}

// The order is fixed by IStreamVtbl: the IUnknown methods, then Read and Write, then the rest of
// IStream. StreamLockRegion stands twice because LockRegion and UnlockRegion have the same
// parameters and get the same refusal.
static IStreamVtbl kOutputStreamMethods = {
    StreamQueryInterface, StreamAddRef, StreamRelease,    StreamRead,       StreamWrite,
    StreamSeek,           StreamSetSize, StreamCopyTo,    StreamCommit,     StreamRevert,
    StreamLockRegion,     StreamLockRegion, StreamStat,   StreamClone,
};

void* CreateOutputStream(OutputFile* output, WriteBuffer* buffer)
{
    // Zeroed memory starts position and size at 0, whatever the file may already hold.
    OutputStream* stream = static_cast<OutputStream*>(calloc(1, sizeof(OutputStream)));
    if (!stream) return nullptr;
    stream->methods = &kOutputStreamMethods;
    // This first reference is the caller's; the Release that gives it back frees the record if no
    // other is held.
    stream->references = 1;
    stream->output = output;
    stream->buffer = buffer;
    return stream;
}

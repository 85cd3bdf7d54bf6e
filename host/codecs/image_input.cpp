/*
 * Gives image readers the bytes of an open file, mapped or streamed. Opening settles which of the
 * two it is, and the later calls branch on that. A stream's first bytes are kept in head when it
 * is peeked at, and sequential reads drain head before asking the system for more. A mapped file
 * goes through one window, shared by sequential and direct reads. Sequential reads and seeks move
 * position; peeking and direct reads leave it alone.
 */
#include "host/codecs/image_input.h"

#include "host/base/path_text.h"

#include <cstring>

// A sequential read from a mapped file takes at most this much of the window
// at once, so that a reader asking for a large block (a TIFF strip) never
// needs it mapped whole.
constexpr uint64_t kMappedPieceBytes = uint64_t{1} << 20;

int OpenImageInput(const char* path, ImageInput* input, char (&why)[kReasonSize])
{
    memset(input, 0, sizeof *input);
    InputFile* file = nullptr;
    uint64_t size = 0;
    int mapped = 0;
    int opened = IsStandardStream(path) ? OpenStandardInput(&file, &size, &mapped, why)
                                        : OpenInputFile(path, &file, &size, &mapped, why);
    if (!opened) return 0;
    input->file = file;
    input->mapped = mapped;
    input->size = size;
    if (mapped) BeginFileWindow(file, size, &input->window);
    return 1;
}

// A stream's first bytes, read until there are kImageHeadBytes or the
// stream ends.
static int ReadStreamHead(ImageInput* input, char (&why)[kReasonSize])
{
    // A read may give fewer bytes than asked, as from a pipe, so it is repeated: 5 bytes at first
    // leave 11 to ask for.
    while (input->head_bytes < kImageHeadBytes) {
        size_t got = 0;
        if (!ReadInputStream(input->file, input->head + input->head_bytes, kImageHeadBytes - input->head_bytes,
                             &got, why))
            return 0;
        if (got == 0) break;
        input->head_bytes += got;
    }
    return 1;
}

int PeekImageInput(ImageInput* input, const uint8_t** head, size_t* bytes, char (&why)[kReasonSize])
{
    *head = input->head;
    *bytes = 0;
    if (!input->mapped) {
        // The head is read only while no byte has been handed out; later the stream's next bytes
        // are no longer the file's first.
        if (input->position == 0 && input->head_bytes == 0 && !ReadStreamHead(input, why)) return 0;
        *bytes = input->head_bytes;
        return 1;
    }
    uint64_t wanted = input->size < kImageHeadBytes ? input->size : kImageHeadBytes;
    if (wanted == 0) return 1;
    const uint8_t* mapped = FileWindowBytes(&input->window, 0, wanted, why);
    if (!mapped) return 0;
    // Copied out, so the head stays readable after the window moves.
    memcpy(input->head, mapped, static_cast<size_t>(wanted));
    *bytes = static_cast<size_t>(wanted);
    return 1;
}

static int ReadStream(ImageInput* input, uint8_t* to, size_t wanted, size_t* got, char (&why)[kReasonSize])
{
    // The bytes read ahead come first.
    while (*got < wanted && input->position < input->head_bytes) {
        // With 16 bytes in head and 20 wanted, 16 come from here and 4 from the stream, leaving
        // position at 20.
        to[(*got)++] = input->head[input->position++];
    }
    while (*got < wanted) {
        size_t count = 0;
        if (!ReadInputStream(input->file, to + *got, wanted - *got, &count, why)) return 0;
        if (count == 0) break;
        *got += count;
        input->position += count;
    }
    return 1;
}

int ReadImageInput(ImageInput* input, uint8_t* to, size_t wanted, size_t* got, char (&why)[kReasonSize])
{
    *got = 0;
    if (!input->mapped) return ReadStream(input, to, wanted, got, why);
    while (*got < wanted && input->position < input->size) {
        uint64_t rest = input->size - input->position;
        // The least of what is still wanted, what the file has left and 1 MiB: 2.5 MiB goes as 1,
        // 1 and 0.5.
        uint64_t piece = wanted - *got;
        if (piece > rest) piece = rest;
        if (piece > kMappedPieceBytes) piece = kMappedPieceBytes;
        const uint8_t* bytes = FileWindowBytes(&input->window, input->position, piece, why);
        if (!bytes) return 0;
        memcpy(to + *got, bytes, static_cast<size_t>(piece));
        *got += static_cast<size_t>(piece);
        input->position += piece;
    }
    return 1;
}

int SeekImageInput(ImageInput* input, uint64_t position)
{
    // A position equal to the size is allowed, and the next read then gives 0 bytes. No reason is
    // set, so the caller words its own.
    if (!input->mapped || position > input->size) return 0;
    input->position = position;
    return 1;
}

const uint8_t* ImageInputBytes(ImageInput* input, uint64_t offset, uint64_t bytes, char (&why)[kReasonSize])
{
    if (!input->mapped) {
        SetReason(why, "a stream cannot be read out of order");
        return nullptr;
    }
    return FileWindowBytes(&input->window, offset, bytes, why);
}

void CloseImageInput(ImageInput* input)
{
    if (input->mapped) CloseFileWindow(&input->window);
    else CloseInputFile(input->file);
    memset(input, 0, sizeof *input);
}

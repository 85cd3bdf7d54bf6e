/*
 * Owns the memory behind an image's metadata record and holds it to a byte budget. An incoming
 * block or text is measured against the limit, copied, and then entered in the record with its
 * size added to bytes_held; when one of these steps refuses it, a note is written and the blocks
 * and texts stay as they were. The record has to start all zero, since its pointers and counts are
 * read from the first call on.
 */
#include "host/codecs/metadata.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Leaves bytes_held alone, so a caller that goes on using the record must take block->size off
// first, before it is zeroed here.
static void FreeBlock(MetadataBlock* block)
{
    free(block->bytes);
    block->bytes = nullptr;
    block->size = 0;
}

void ClearImageMetadata(ImageMetadata* metadata)
{
    FreeBlock(&metadata->icc);
    FreeBlock(&metadata->exif);
    FreeBlock(&metadata->xmp);
    for (int i = 0; i < metadata->text_count; ++i) FreeBlock(&metadata->texts[i].text);
    memset(metadata, 0, sizeof *metadata);
}

void DropMetadataBlock(ImageMetadata* metadata, MetadataBlock* block)
{
    // The subtraction stops at zero, because an unsigned count would otherwise wrap to a huge
    // value and later additions would fail the limit.
    metadata->bytes_held -= block->size < metadata->bytes_held ? block->size : metadata->bytes_held;
    free(block->bytes);
    block->bytes = nullptr;
    block->size = 0;
}

// 1 when `size` more bytes fit beside what the record holds, `freed` of
// which are about to go.
static int FitsTheLimit(const ImageMetadata& metadata, size_t size, size_t freed)
{
    // Comparing size with what remains avoids a sum that could overflow. With 30 MiB held and 10
    // MiB of it going, 12 MiB still fit: 32 - 20 = 12.
    size_t held = metadata.bytes_held - freed;
    return held <= kMetadataLimitBytes && size <= kMetadataLimitBytes - held;
}

// A copy of bytes with a NUL after them (not counted), so that texts can be
// handed on as C strings; null when memory runs out.
static uint8_t* CopyWithNul(const uint8_t* bytes, size_t size)
{
    uint8_t* copy = static_cast<uint8_t*>(malloc(size + 1));
    if (!copy) return nullptr;
    if (size) memcpy(copy, bytes, size);
    copy[size] = 0;
    return copy;
}

int KeepMetadataBlock(ImageMetadata* metadata, MetadataBlock* block, const uint8_t* bytes, size_t size,
                      const char* what)
{
    if (!FitsTheLimit(*metadata, size, block->size)) {
        NoteLeftOut(metadata, "%s left out: its %llu bytes would pass the limit of %llu bytes of metadata", what,
                    static_cast<unsigned long long>(size), static_cast<unsigned long long>(kMetadataLimitBytes));
        return 0;
    }
    // The copy is made before the old block goes, so running out of memory leaves the old one in
    // place. With size 0 the copy stays null and the block becomes absent.
    uint8_t* copy = nullptr;
    if (size && !(copy = CopyWithNul(bytes, size))) {
        NoteLeftOut(metadata, "%s left out: not enough memory", what);
        return 0;
    }
    metadata->bytes_held -= block->size;
    FreeBlock(block);
    block->bytes = copy;
    block->size = size;
    metadata->bytes_held += size;
    return 1;
}

int KeepImageText(ImageMetadata* metadata, const char* keyword, const char* language, const uint8_t* text,
                  size_t size)
{
    // A result of 80 means no NUL within the field's size. Past this check the keyword is known to
    // end, which the notes below need to print it.
    size_t keyword_length = strnlen(keyword, sizeof metadata->texts[0].keyword);
    if (keyword_length < 1 || keyword_length >= sizeof metadata->texts[0].keyword) {
        NoteLeftOut(metadata, "a text left out: its keyword is not 1 to 79 characters long");
        return 0;
    }
    if (metadata->text_count >= kMaxImageTexts) {
        NoteLeftOut(metadata, "the text \"%s\" left out: an image keeps at most %d texts", keyword, kMaxImageTexts);
        return 0;
    }
    ImageText* kept = &metadata->texts[metadata->text_count];
    if (!FitsTheLimit(*metadata, size, 0)) {
        NoteLeftOut(metadata, "the text \"%s\" left out: its %llu bytes would pass the limit of %llu bytes of metadata",
                    keyword, static_cast<unsigned long long>(size), static_cast<unsigned long long>(kMetadataLimitBytes));
        return 0;
    }
    uint8_t* copy = CopyWithNul(text, size);
    if (!copy) {
        NoteLeftOut(metadata, "the text \"%s\" left out: not enough memory", keyword);
        return 0;
    }
    memset(kept, 0, sizeof *kept);
    memcpy(kept->keyword, keyword, keyword_length);
    if (language && strlen(language) < sizeof kept->language) snprintf(kept->language, sizeof kept->language, "%s", language);
    else if (language) NoteLeftOut(metadata, "the language of the text \"%s\" left out: its tag is too long", keyword);
    kept->text.bytes = copy;
    kept->text.size = size;
    metadata->bytes_held += size;
    ++metadata->text_count;
    return 1;
}

void NoteLeftOut(ImageMetadata* metadata, const char* format, ...)
{
    char note[kReasonSize];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(note, sizeof note, format, arguments);
    va_end(arguments);
    // The same damage told twice is told once.
    for (int i = 0; i < metadata->note_count; ++i)
        if (strcmp(metadata->notes[i], note) == 0) return;
    if (metadata->note_count < kMaxMetadataNotes) {
        memcpy(metadata->notes[metadata->note_count++], note, sizeof note);
        return;
    }
    // The 17th distinct note overwrites the 16th; note_count stays at 16.
    snprintf(metadata->notes[kMaxMetadataNotes - 1], kReasonSize, "more metadata left out than these notes tell");
}

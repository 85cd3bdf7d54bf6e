/*
 * Translates between the metadata record and the wrappings PNG and JPEG put around its pieces. On
 * reading, a chunk's keyword is checked, its content is inflated within the room the record has
 * left, validated, and handed to KeepImageText or KeepMetadataBlock, which copy it; working
 * buffers are freed here. JPEG profile segments are first gathered by AddIccSegment, which stores
 * pointers into the caller's bytes, so those must stay alive until JoinIccSegments has run.
 * Readers return nothing: trouble goes into the record as a note. Writers fill a caller's vector
 * with the chunk's data alone, without its length or checksum.
 */
#include "host/codecs/metadata_chunks.h"

#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kPngKeywordMax = 79;
// "ICC_PROFILE\0", sequence number, count.
constexpr size_t kIccSegmentHeader = sizeof kIccJpegHeader + 2;
// A marker's data is at most 65535 bytes with its own 2-byte length.
constexpr size_t kIccSegmentData = 65533 - kIccSegmentHeader;
constexpr int kMaxIccSegments = 255;
constexpr size_t kIccHeaderBytes = 128;

// What is left of the metadata limit beside what the record holds.
size_t RoomLeft(const ImageMetadata& metadata)
{
    return metadata.bytes_held < kMetadataLimitBytes ? kMetadataLimitBytes - metadata.bytes_held : 0;
}

enum Inflated { kInflated, kInflatedTooLarge, kInflateDamaged, kInflateNoMemory };

// Inflates a zlib stream into a block of its own (malloc'd) of at most
// `limit` bytes: the output grows only as the stream gives bytes, so a
// stream that would inflate past the limit never holds more than it.
Inflated InflateBounded(const uint8_t* data, size_t size, size_t limit, uint8_t** out, size_t* out_size)
{
    *out = nullptr;
    *out_size = 0;
    // zlib counts its input in a uInt, so a longer stream would be cut by the cast below.
    if (size > UINT_MAX) return kInflateDamaged;
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    if (inflateInit(&stream) != Z_OK) return kInflateNoMemory;
    // Room for one byte past the limit tells a stream that is too large.
    size_t capacity = size < limit / 4 ? (size * 4 > 1024 ? size * 4 : 1024) : limit;
    // The first buffer is a guess of four times the input, at least 1024 and at most the limit,
    // plus the extra byte. With 100 bytes of input and a limit of 3000 the capacity goes 1025,
    // 2050, 3001; filling all 3001 proves the stream too large.
    if (capacity > limit) capacity = limit;
    capacity += 1;
    uint8_t* bytes = static_cast<uint8_t*>(malloc(capacity));
    Inflated result = bytes ? kInflated : kInflateNoMemory;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = bytes;
    stream.avail_out = static_cast<uInt>(capacity);
    while (result == kInflated) {
        if (stream.avail_out == 0) {
            if (capacity > limit) {
                result = kInflatedTooLarge;
                break;
            }
            const size_t grown = capacity > limit / 2 ? limit + 1 : 2 * capacity;
            uint8_t* larger = static_cast<uint8_t*>(realloc(bytes, grown));
            if (!larger) {
                result = kInflateNoMemory;
                break;
            }
            bytes = larger;
            stream.next_out = bytes + capacity;
            stream.avail_out = static_cast<uInt>(grown - capacity);
            capacity = grown;
        }
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) break;
        // Z_BUF_ERROR with output space left means the input ran out before the stream's end, so a
        // cut stream falls through to damaged. With no space left it just asks for a larger
        // buffer.
        if (status == Z_OK || (status == Z_BUF_ERROR && stream.avail_out == 0)) continue;
        result = status == Z_MEM_ERROR ? kInflateNoMemory : kInflateDamaged;
    }
    const size_t produced = capacity - stream.avail_out;
    inflateEnd(&stream);
    // A stream can end exactly on the extra byte, which the loop does not report as too large.
    if (result == kInflated && produced > limit) result = kInflatedTooLarge;
    if (result != kInflated) {
        free(bytes);
        return result;
    }
    *out = bytes;
    *out_size = produced;
    return kInflated;
}

const char* InflateTrouble(Inflated result)
{
    switch (result) {
    case kInflatedTooLarge: return "it inflates past the limit of the metadata bytes";
    case kInflateNoMemory: return "not enough memory";
    default: return "its compressed data is damaged";
    }
}

// Deflates bytes into *out (replacing it); 0 when memory runs out.
int DeflateInto(const uint8_t* bytes, size_t size, uint8_t** out, size_t* out_size)
{
    // compressBound gives the worst case for this size, so compress2 does not run short of room;
    // it then overwrites bound with the length really written.
    uLongf bound = compressBound(static_cast<uLong>(size));
    *out = static_cast<uint8_t*>(malloc(bound));
    if (!*out) return 0;
    if (compress2(*out, &bound, bytes, static_cast<uLong>(size), Z_BEST_COMPRESSION) != Z_OK) {
        free(*out);
        *out = nullptr;
        return 0;
    }
    *out_size = bound;
    return 1;
}

// Leaves out the control codes 0 to 31 and 127 to 159, and 160, the no-break space.
int IsLatin1Printable(uint8_t c) { return (c >= 32 && c <= 126) || c >= 161; }

// The length of a PNG keyword (a chunk's name of a text or profile: 1 to 79
// printable Latin-1 characters) that ends in a NUL within data; 0 with why
// when there is none.
size_t PngKeywordLength(const uint8_t* data, size_t size, const char** why)
{
    // Eighty bytes are enough: a 79-character keyword has its NUL at index 79. Finding none in 80
    // means the keyword is too long, while in shorter data it simply has no end.
    const size_t searched = size < kPngKeywordMax + 1 ? size : kPngKeywordMax + 1;
    const uint8_t* nul = searched ? static_cast<const uint8_t*>(memchr(data, 0, searched)) : nullptr;
    if (!nul) {
        *why = searched > kPngKeywordMax ? "its keyword is longer than 79 characters" : "its keyword does not end";
        return 0;
    }
    const size_t length = static_cast<size_t>(nul - data);
    if (length == 0) {
        *why = "its keyword is empty";
        return 0;
    }
    for (size_t i = 0; i < length; ++i)
        if (!IsLatin1Printable(data[i])) {
            *why = "its keyword holds a character PNG does not allow";
            return 0;
        }
    return length;
}

// Latin-1 made UTF-8, in a block of its own; null when it would pass `limit`
// or memory runs out.
uint8_t* Utf8OfLatin1(const uint8_t* text, size_t size, size_t limit, size_t* utf8_size)
{
    size_t length = size;
    for (size_t i = 0; i < size; ++i) length += text[i] >> 7;
    *utf8_size = length;
    // The size is already stored when the limit refuses it, so ReadLatin1Text can tell that case
    // from a failed malloc.
    if (length > limit) return nullptr;
    uint8_t* utf8 = static_cast<uint8_t*>(malloc(length ? length : 1));
    if (!utf8) return nullptr;
    size_t at = 0;
    for (size_t i = 0; i < size; ++i) {
        if (text[i] < 0x80) {
            utf8[at++] = text[i];
        } else {
            // 0xE9 becomes 0xC3 0xA9: the top two bits go into the lead byte, the low six into the
            // second.
            utf8[at++] = static_cast<uint8_t>(0xC0 | text[i] >> 6);
            utf8[at++] = static_cast<uint8_t>(0x80 | (text[i] & 0x3F));
        }
    }
    return utf8;
}

// 1 when bytes are UTF-8 without a NUL (no overlong forms, no surrogates,
// nothing past U+10FFFF).
int IsUtf8Text(const uint8_t* bytes, size_t size)
{
    for (size_t i = 0; i < size;) {
        const uint8_t lead = bytes[i];
        if (lead == 0) return 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The number of continuation bytes. 0x80 to 0xC1 get 0 and are refused: they are
        // continuation bytes themselves, or leads that could start nothing but overlong forms.
        size_t follow = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : 0;
        if (follow == 0 || lead > 0xF4 || size - i <= follow) return 0;
        // The mask keeps the lead's own bits: 5, 4 or 3 of them for 1, 2 or 3 following bytes. E2
        // 82 AC gives 2, then 0x82, then 0x20AC.
        uint32_t code = lead & (0x3F >> follow);
        for (size_t k = 1; k <= follow; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) return 0;
            code = code << 6 | (bytes[i + k] & 0x3F);
        }
        // The smallest code that needs each length. E0 80 80 decodes to 0, below 0x800, so it is
        // overlong; ED A0 80 gives 0xD800, a surrogate.
        static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (code < kLeast[follow] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
        i += follow + 1;
    }
    return 1;
}

// A text chunk's content once its text is UTF-8: the XMP packet or a text.
void KeepPngText(ImageMetadata* metadata, const char* type, const char* keyword, const char* language,
                 const uint8_t* text, size_t size)
{
    if (strcmp(keyword, kXmpPngKeyword) != 0) {
        KeepImageText(metadata, keyword, language, text, size);
        return;
    }
    // A packet already kept wins. A cut one is not stored, so a whole packet in a later chunk can
    // still take the place.
    if (metadata->xmp.bytes) NoteLeftOut(metadata, "a second XMP packet (PNG %s) left out", type);
    else if (!XmpPacketIsWhole(text, size)) NoteLeftOut(metadata, "the XMP packet left out: it is cut short");
    else KeepMetadataBlock(metadata, &metadata->xmp, text, size, "the XMP packet");
}

// tEXt and zTXt: Latin-1 text, plain or compressed.
void ReadLatin1Text(const char* type, const char* keyword, const uint8_t* text, size_t size, int compressed,
                    ImageMetadata* metadata)
{
    uint8_t* inflated = nullptr;
    if (compressed) {
        if (size < 1 || text[0] != 0) {
            NoteLeftOut(metadata, "the PNG %s \"%s\" left out: its compression method is not zlib's", type, keyword);
            return;
        }
        size_t inflated_size = 0;
        Inflated result = InflateBounded(text + 1, size - 1, RoomLeft(*metadata), &inflated, &inflated_size);
        if (result != kInflated) {
            NoteLeftOut(metadata, "the PNG %s \"%s\" left out: %s", type, keyword, InflateTrouble(result));
            return;
        }
        text = inflated;
        size = inflated_size;
    }
    size_t utf8_size = 0;
    uint8_t* utf8 = nullptr;
    // A NUL has to be caught before conversion, since Utf8OfLatin1 would carry it over and the
    // kept text would end early as a C string.
    if (size && memchr(text, 0, size))
        NoteLeftOut(metadata, "the PNG %s \"%s\" left out: its text holds a NUL", type, keyword);
    else if (!(utf8 = Utf8OfLatin1(text, size, RoomLeft(*metadata), &utf8_size)))
        NoteLeftOut(metadata, "the PNG %s \"%s\" left out: %s", type, keyword,
                    utf8_size > RoomLeft(*metadata) ? "it would pass the limit of the metadata bytes"
                                                    : "not enough memory");
    else KeepPngText(metadata, type, keyword, "", utf8, utf8_size);
    free(utf8);
    free(inflated);
}

// iTXt after its keyword: compression flag and method, language, translated
// keyword, UTF-8 text.
void ReadInternationalText(const char* keyword, const uint8_t* data, size_t size, ImageMetadata* metadata)
{
    // The language starts at index 2. For 00 00 'e' 'n' 00 00 'H' 'i' its NUL is at 4, the
    // translated keyword is empty and ends at 5, and the text is the 2 bytes from 6.
    const uint8_t* language_end = size >= 2 ? static_cast<const uint8_t*>(memchr(data + 2, 0, size - 2)) : nullptr;
    const uint8_t* translated_end =
        language_end ? static_cast<const uint8_t*>(memchr(language_end + 1, 0, size - (language_end + 1 - data)))
                     : nullptr;
    if (!translated_end) {
        NoteLeftOut(metadata, "the PNG iTXt \"%s\" left out: it is cut short", keyword);
        return;
    }
    const uint8_t flag = data[0];
    if (flag > 1 || data[1] != 0) {
        NoteLeftOut(metadata, "the PNG iTXt \"%s\" left out: its compression flag or method is not one PNG defines",
                    keyword);
        return;
    }
    char language[32] = "";
    const size_t language_length = static_cast<size_t>(language_end - (data + 2));
    for (size_t i = 0; i < language_length; ++i)
        if (data[2 + i] < 33 || data[2 + i] > 126) {
            NoteLeftOut(metadata, "the PNG iTXt \"%s\" left out: its language tag is not ASCII", keyword);
            return;
        }
    // The array starts all zero, so a tag of up to 31 bytes is already followed by its NUL. A
    // longer one leaves the language empty, and the text is still read.
    if (language_length < sizeof language) memcpy(language, data + 2, language_length);
    else NoteLeftOut(metadata, "the language of the PNG iTXt \"%s\" left out: its tag is too long", keyword);

    const uint8_t* text = translated_end + 1;
    size_t text_size = size - static_cast<size_t>(text - data);
    uint8_t* inflated = nullptr;
    if (flag) {
        size_t inflated_size = 0;
        Inflated result = InflateBounded(text, text_size, RoomLeft(*metadata), &inflated, &inflated_size);
        if (result != kInflated) {
            NoteLeftOut(metadata, "the PNG iTXt \"%s\" left out: %s", keyword, InflateTrouble(result));
            return;
        }
        text = inflated;
        text_size = inflated_size;
    }
    if (!IsUtf8Text(text, text_size))
        NoteLeftOut(metadata, "the PNG iTXt \"%s\" left out: its text is not UTF-8%s", keyword,
                    flag ? "" : " (or it is compressed unflagged)");
    else KeepPngText(metadata, "iTXt", keyword, language, text, text_size);
    free(inflated);
}

// The bytes of an iTXt chunk: keyword, flag, method, language, an empty
// translated keyword, text.
int MakeInternationalText(const char* keyword, const char* language, const MetadataBlock& text, int may_compress,
                          std::vector<uint8_t>* data)
{
    data->clear();
    uint8_t* compressed = nullptr;
    size_t compressed_size = 0;
    if (may_compress && text.size && !DeflateInto(text.bytes, text.size, &compressed, &compressed_size)) return 0;
    const int flag = compressed && compressed_size < text.size;
    data->insert(data->end(), keyword, keyword + strlen(keyword) + 1);
    data->push_back(static_cast<uint8_t>(flag));
    data->push_back(0);
    data->insert(data->end(), language, language + strlen(language) + 1);
    data->push_back(0);
    if (flag) data->insert(data->end(), compressed, compressed + compressed_size);
    else if (text.size) data->insert(data->end(), text.bytes, text.bytes + text.size);
    free(compressed);
    return 1;
}

// The first place where text stands in bytes, or null. text must not be empty, as the search goes
// by its first character.
const uint8_t* Find(const uint8_t* bytes, size_t size, const char* text)
{
    const size_t length = strlen(text);
    for (size_t at = 0; length <= size && at <= size - length; ++at) {
        // The count is of the start positions still possible: with 10 bytes and a text of 3 these
        // are 0 to 7, so memcmp does not read past the end. After a false match ++at moves on to
        // the byte behind it.
        const uint8_t* first = static_cast<const uint8_t*>(memchr(bytes + at, text[0], size - length + 1 - at));
        if (!first) return nullptr;
        at = static_cast<size_t>(first - bytes);
        if (memcmp(first, text, length) == 0) return first;
    }
    return nullptr;
}

// Separate bits, so that several kinds of damage can be recorded while segments arrive;
// JoinIccSegments names the first one in its table's order.
enum IccDamage : int {
    kIccNumberOutside = 1 << 0,
    kIccCountsDisagree = 1 << 1,
    kIccNumberTwice = 1 << 2,
    kIccCutShort = 1 << 3,
};

}  // namespace

void ReadPngTextChunk(const char* type, const uint8_t* data, size_t size, ImageMetadata* metadata)
{
    const char* why = nullptr;
    const size_t length = PngKeywordLength(data, size, &why);
    if (!length) {
        NoteLeftOut(metadata, "a PNG %s left out: %s", type, why);
        return;
    }
    char keyword[kPngKeywordMax + 1];
    memcpy(keyword, data, length);
    keyword[length] = 0;
    const uint8_t* rest = data + length + 1;
    const size_t rest_size = size - length - 1;
    if (strcmp(type, "tEXt") == 0) ReadLatin1Text(type, keyword, rest, rest_size, 0, metadata);
    else if (strcmp(type, "zTXt") == 0) ReadLatin1Text(type, keyword, rest, rest_size, 1, metadata);
    else if (strcmp(type, "iTXt") == 0) ReadInternationalText(keyword, rest, rest_size, metadata);
}

void ReadUntaggedText(const char* keyword, const uint8_t* text, size_t size, const char* what,
                      ImageMetadata* metadata)
{
    // Must come first: IsUtf8Text refuses a NUL too, and the text would then be taken for Latin-1
    // and kept.
    if (size && memchr(text, 0, size)) {
        NoteLeftOut(metadata, "%s left out: it holds a NUL", what);
        return;
    }
    // UTF-8 is tried first because any byte sequence can be read as Latin-1. C3 A9 is kept as it
    // is, whereas a lone E9 is not UTF-8 and is converted to C3 A9.
    if (IsUtf8Text(text, size)) {
        KeepImageText(metadata, keyword, "", text, size);
        return;
    }
    size_t utf8_size = 0;
    uint8_t* utf8 = Utf8OfLatin1(text, size, RoomLeft(*metadata), &utf8_size);
    if (utf8) KeepImageText(metadata, keyword, "", utf8, utf8_size);
    else NoteLeftOut(metadata, "%s left out: it would pass the limit of the metadata bytes", what);
    free(utf8);
}

void ReadPngIccpChunk(const uint8_t* data, size_t size, ImageMetadata* metadata)
{
    const char* why = nullptr;
    const size_t length = PngKeywordLength(data, size, &why);
    if (!length) {
        NoteLeftOut(metadata, "the ICC profile (PNG iCCP) left out: %s", why);
        return;
    }
    if (metadata->icc.bytes) {
        NoteLeftOut(metadata, "a second ICC profile (PNG iCCP) left out");
        return;
    }
    // For the name "sRGB" the NUL is at 4, the method at 5 and the stream from 6. The method byte
    // must be there, or size - length - 2 below would wrap.
    if (size - length - 1 < 1 || data[length + 1] != 0) {
        NoteLeftOut(metadata, "the ICC profile (PNG iCCP) left out: its compression method is not zlib's");
        return;
    }
    uint8_t* profile = nullptr;
    size_t profile_size = 0;
    Inflated result = InflateBounded(data + length + 2, size - length - 2, RoomLeft(*metadata), &profile, &profile_size);
    char trouble[kReasonSize];
    if (result != kInflated)
        NoteLeftOut(metadata, "the ICC profile (PNG iCCP) left out: %s", InflateTrouble(result));
    else if (!IccProfileIsSound(profile, profile_size, trouble))
        NoteLeftOut(metadata, "the ICC profile (PNG iCCP) left out: %s", trouble);
    else if (KeepMetadataBlock(metadata, &metadata->icc, profile, profile_size, "the ICC profile")) {
        // The name is stored once the profile is in, so a refused profile leaves no name behind.
        // length is at most 79 and icc_name holds 80.
        memcpy(metadata->icc_name, data, length);
        metadata->icc_name[length] = 0;
    }
    free(profile);
}

int MakePngTextChunk(const ImageText& text, std::vector<uint8_t>* data)
{
    return MakeInternationalText(text.keyword, text.language, text.text, 1, data);
}

int MakePngXmpChunk(const MetadataBlock& xmp, std::vector<uint8_t>* data)
{
    // XMP stays uncompressed, so that tools can find and edit it in place.
    return MakeInternationalText(kXmpPngKeyword, "", xmp, 0, data);
}

int MakePngIccpChunk(const MetadataBlock& icc, const char* name, std::vector<uint8_t>* data)
{
    data->clear();
    const char* why = nullptr;
    const size_t name_length = name ? strlen(name) : 0;
    // The length passed includes the NUL, which PngKeywordLength has to find. A null, empty,
    // overlong or unprintable name gives way to "ICC profile", since the chunk needs a valid one.
    const int name_fits = name_length > 0 && PngKeywordLength(reinterpret_cast<const uint8_t*>(name),
                                                              name_length + 1, &why) == name_length;
    const char* kept_name = name_fits ? name : "ICC profile";
    uint8_t* compressed = nullptr;
    size_t compressed_size = 0;
    // iCCP has no compression flag, so the profile is deflated even when that makes it larger.
    if (!DeflateInto(icc.bytes, icc.size, &compressed, &compressed_size)) return 0;
    data->insert(data->end(), kept_name, kept_name + strlen(kept_name) + 1);
    data->push_back(0);
    data->insert(data->end(), compressed, compressed + compressed_size);
    free(compressed);
    return 1;
}

void AddIccSegment(IccSegments* segments, const uint8_t* data, size_t size)
{
    if (size < sizeof kIccJpegHeader || memcmp(data, kIccJpegHeader, sizeof kIccJpegHeader) != 0) return;
    if (size < kIccSegmentHeader) {
        segments->damaged |= kIccCutShort;
        return;
    }
    const int number = data[sizeof kIccJpegHeader];
    const int count = data[sizeof kIccJpegHeader + 1];
    // count comes from one byte, so a number that passes this test is 1 to 255 and stays within
    // the 256-entry arrays.
    if (number < 1 || number > count) segments->damaged |= kIccNumberOutside;
    else if (segments->count && segments->count != count) segments->damaged |= kIccCountsDisagree;
    else if (segments->data[number]) segments->damaged |= kIccNumberTwice;
    else {
        // The first accepted segment sets the count the others must match. The data pointer also
        // marks the number as taken, even when the segment carries no profile bytes.
        segments->count = count;
        segments->data[number] = data + kIccSegmentHeader;
        segments->size[number] = size - kIccSegmentHeader;
    }
}

void JoinIccSegments(const IccSegments& segments, ImageMetadata* metadata)
{
    static const struct {
        int damage;
        const char* why;
    } kTroubles[] = {
        {kIccNumberOutside, "a segment's number is not within the count"},
        {kIccCountsDisagree, "the segments' counts disagree"},
        {kIccNumberTwice, "a segment's number came twice"},
        {kIccCutShort, "a segment is cut short"},
    };
    // Damage rules out the whole profile, even if each number from 1 to the count has arrived.
    for (const auto& trouble : kTroubles)
        if (segments.damaged & trouble.damage) {
            NoteLeftOut(metadata, "the ICC profile (JPEG APP2) left out: %s", trouble.why);
            return;
        }
    if (segments.count == 0) return;
    size_t total = 0;
    for (int number = 1; number <= segments.count; ++number) {
        if (!segments.data[number]) {
            NoteLeftOut(metadata, "the ICC profile (JPEG APP2) left out: its segment %d of %d is missing", number,
                        segments.count);
            return;
        }
        total += segments.size[number];  // at most 255 × 65535: no overflow
    }
    // The present profile's bytes count as room because KeepMetadataBlock replaces it. A JPEG
    // profile thus takes over from one already held, where ReadPngIccpChunk refuses a second.
    if (total > RoomLeft(*metadata) + metadata->icc.size) {
        NoteLeftOut(metadata, "the ICC profile (JPEG APP2) left out: it would pass the limit of the metadata bytes");
        return;
    }
    uint8_t* profile = static_cast<uint8_t*>(malloc(total ? total : 1));
    if (!profile) {
        NoteLeftOut(metadata, "the ICC profile (JPEG APP2) left out: not enough memory");
        return;
    }
    size_t at = 0;
    for (int number = 1; number <= segments.count; ++number) {
        if (segments.size[number]) memcpy(profile + at, segments.data[number], segments.size[number]);
        at += segments.size[number];
    }
    char why[kReasonSize];
    if (!IccProfileIsSound(profile, total, why))
        NoteLeftOut(metadata, "the ICC profile (JPEG APP2) left out: %s", why);
    else
        KeepMetadataBlock(metadata, &metadata->icc, profile, total, "the ICC profile");
    free(profile);
}

int IccSegmentCount(const MetadataBlock& icc)
{
    if (!icc.bytes || icc.size == 0) return 0;
    // Rounds up: 65519 bytes need 1 segment, 65520 need 2. The largest profile that fits is 255 ×
    // 65519 = 16707345 bytes.
    const size_t count = (icc.size + kIccSegmentData - 1) / kIccSegmentData;
    return count <= kMaxIccSegments ? static_cast<int>(count) : 0;
}

void MakeIccSegment(const MetadataBlock& icc, int index, std::vector<uint8_t>* data)
{
    data->clear();
    const int count = IccSegmentCount(icc);
    // data stays empty for an index outside the count, and so for each index when the profile is
    // absent or too large.
    if (index < 0 || index >= count) return;
    const size_t start = static_cast<size_t>(index) * kIccSegmentData;
    // The last segment takes the rest: a profile of 70000 bytes gives 65519 at index 0 and 4481 at
    // index 1.
    const size_t size = icc.size - start < kIccSegmentData ? icc.size - start : kIccSegmentData;
    data->insert(data->end(), kIccJpegHeader, kIccJpegHeader + sizeof kIccJpegHeader);
    data->push_back(static_cast<uint8_t>(index + 1));
    data->push_back(static_cast<uint8_t>(count));
    data->insert(data->end(), icc.bytes + start, icc.bytes + start + size);
}

int IccProfileIsSound(const uint8_t* bytes, size_t size, char (&why)[kReasonSize])
{
    if (size < kIccHeaderBytes) return SetReason(why, "it is shorter than a profile's 128-byte header");
    // Big-endian: 00 00 0C 48 is 3144. It must equal size exactly, so a cut profile and one with
    // extra bytes behind it are both refused.
    const uint32_t length = uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
    if (length != size) return SetReason(why, "its header gives %u bytes, it has %llu", length, static_cast<unsigned long long>(size));
    if (memcmp(bytes + 36, "acsp", 4) != 0) return SetReason(why, "it lacks a profile's signature");
    return 1;
}

// Looks for closing marks as plain text and does not parse the XML, so a mark counts wherever it
// stands in the bytes.
int XmpPacketIsWhole(const uint8_t* bytes, size_t size)
{
    if (!bytes) return 0;
    const uint8_t* end = Find(bytes, size, "<?xpacket end=");
    // The search for ?> starts at the trailer, because the packet's opening instruction ends with
    // one too. If the trailer itself is cut, a closing element can still prove the packet whole.
    if (end && Find(end, size - static_cast<size_t>(end - bytes), "?>")) return 1;
    if (Find(bytes, size, "</x:xmpmeta>") || Find(bytes, size, "</x:xapmeta>")) return 1;
    // A packet without the outer element ends with its RDF.
    const int wrapped = Find(bytes, size, "<x:xmpmeta") || Find(bytes, size, "<x:xapmeta");
    // With an opening outer element but no closing one, the end of the RDF is not enough: the
    // packet was cut between the two.
    return !wrapped && Find(bytes, size, "</rdf:RDF>");
}

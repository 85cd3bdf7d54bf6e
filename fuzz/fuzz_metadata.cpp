// Bytes through the codec layer's metadata parsers: as an EXIF block, as the
// data of each PNG text chunk and of an iCCP chunk, cut into JPEG APP2
// segments at each "ICC_PROFILE" mark, as a profile and as an XMP packet.
// Whatever the bytes, nothing is read outside them (the sanitizers watch),
// the record stays within its limits, and what is kept is sound: an EXIF
// block collected again comes out the same; its directories laid out for a
// TIFF file and collected from that file lay out the same again, in both
// byte orders; each text, profile and packet comes back from the chunk or
// segments made of it.
#include "fuzz/fuzz_support.h"
#include "host/codecs/exif.h"
#include "host/codecs/metadata_chunks.h"

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Holds one parse's record, zeroed at the start and cleared when it leaves scope, so the early
// returns and each turn of a loop give back what was collected.
struct Metadata {
    ImageMetadata record = {};
    ~Metadata() { ClearImageMetadata(&record); }
};

// Run on a record after each parse of raw input, whether or not the parser kept anything: an
// untouched record, all zero, passes too. The sizes are summed afresh to test the record's own
// count.
void RequireSoundRecord(const ImageMetadata& metadata)
{
    size_t held = metadata.icc.size + metadata.exif.size + metadata.xmp.size;
    Require(metadata.text_count >= 0 && metadata.text_count <= kMaxImageTexts, "the texts within their count");
    for (int i = 0; i < metadata.text_count; ++i) {
        const ImageText& text = metadata.texts[i];
        // The field's size bounds the search, so a keyword that lacks its NUL is not read past its
        // end.
        const size_t length = strnlen(text.keyword, sizeof text.keyword);
        Require(length >= 1 && length <= 79, "a keyword of 1 to 79 characters");
        // The size leaves out the NUL, so a text's block has size + 1 bytes, and even an empty
        // text needs a block.
        Require(text.text.bytes && text.text.bytes[text.text.size] == 0, "a text followed by its NUL");
        held += text.text.size;
    }
    // Only the three blocks and the texts count towards the limit; keywords, names and notes do
    // not.
    Require(held == metadata.bytes_held && held <= kMetadataLimitBytes, "the bytes held counted, within the limit");
    Require(metadata.note_count >= 0 && metadata.note_count <= kMaxMetadataNotes, "the notes within their count");
    for (int i = 0; i < metadata.note_count; ++i)
        Require(memchr(metadata.notes[i], 0, kReasonSize) && metadata.notes[i][0], "each note a line");
}

// Overwrites two bytes that must already exist; bits above the low 16 are dropped. 0x0112 becomes
// 01 12 when big, 12 01 when little.
void Put16(Bytes& bytes, size_t at, uint32_t value, int big)
{
    bytes[at + (big ? 0 : 1)] = static_cast<uint8_t>(value >> 8);
    bytes[at + (big ? 1 : 0)] = static_cast<uint8_t>(value);
}

// The same for four bytes, highest first when big: 8 becomes 00 00 00 08, or 08 00 00 00 when
// little.
void Put32(Bytes& bytes, size_t at, uint32_t value, int big)
{
    for (int i = 0; i < 4; ++i) bytes[at + (big ? i : 3 - i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// A directory entry before its byte order is chosen. Every text entry sets `text`, short ones too,
// and borrows it from the layout; its `value` stays 0, because the offset is known only once the
// entry is written.
struct FirstEntry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t value;        // inline, or the offset of the text
    const char* text;      // for a text longer than 4 bytes
};

// The TIFF file a writer makes of a layout: a header, a first directory with
// the texts, the orientation and the two pointers (tags in order), the texts'
// bytes, then the layout's block at `base`. Gives the base the file needs
// when `base` is 0.
uint64_t TiffFileOf(const ExifForTiff& laid_out, uint64_t base, int big, Bytes* file)
{
    // Beside the orientation and the two pointers there is room for nine texts; a layout that can
    // give more needs a larger array.
    FirstEntry entries[12];
    int count = 0;
    // Type 2 is TIFF's ASCII, whose count includes the NUL.
    for (int i = 0; i < laid_out.text_count; ++i)
        entries[count++] = {laid_out.texts[i].tag, 2, static_cast<uint32_t>(strlen(laid_out.texts[i].text) + 1), 0,
                            laid_out.texts[i].text};
    // A zero orientation or offset means the layout has none, so no entry is written for it.
    if (laid_out.orientation) entries[count++] = {kTagOrientation, 3, 1, static_cast<uint32_t>(laid_out.orientation), nullptr};
    if (laid_out.exif_offset) entries[count++] = {kTagExifIfd, 4, 1, static_cast<uint32_t>(laid_out.exif_offset), nullptr};
    if (laid_out.gps_offset) entries[count++] = {kTagGpsIfd, 4, 1, static_cast<uint32_t>(laid_out.gps_offset), nullptr};
    // An insertion sort by tag, as TIFF wants its entries ascending. The strict comparison leaves
    // equal tags in their order.
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && entries[j - 1].tag > entries[j].tag; --j) {
            FirstEntry kept = entries[j];
            entries[j] = entries[j - 1];
            entries[j - 1] = kept;
        }
    // Header 8, entry count 2, 12 for each entry, and 4 for the next directory's offset, left zero
    // because none follows. Three entries take 8 + 2 + 36 + 4 = 50 bytes, so the first long text
    // lands at 50.
    file->assign(8 + 2 + 12 * static_cast<size_t>(count) + 4, 0);
    memcpy(file->data(), big ? "MM\0*" : "II*\0", 4);
    Put32(*file, 4, 8, big);
    Put16(*file, 8, static_cast<uint32_t>(count), big);
    for (int i = 0; i < count; ++i) {
        const size_t at = 10 + 12 * static_cast<size_t>(i);
        Put16(*file, at, entries[i].tag, big);
        Put16(*file, at + 2, entries[i].type, big);
        Put32(*file, at + 4, entries[i].count, big);
        // Up to 4 bytes with the NUL sit in the entry itself: "abc" counts 4 and stays inline,
        // "abcd" counts 5 and is appended.
        if (entries[i].text && entries[i].count <= 4) memcpy(&(*file)[at + 8], entries[i].text, entries[i].count);
        else if (entries[i].text) {
            // The offset is the file's size before the insertion, so these two steps must keep
            // their order.
            Put32(*file, at + 8, static_cast<uint32_t>(file->size()), big);
            // A SHORT fills the first two bytes of the value field in both byte orders; Put32
            // would move it to the last two in a big-endian file.
            file->insert(file->end(), entries[i].text, entries[i].text + entries[i].count);
        } else if (entries[i].type == 3) Put16(*file, at + 8, entries[i].value, big);
        else Put32(*file, at + 8, entries[i].value, big);
    }
    // The first pass ends here without the block. A size of 50 gives base 51, and 51 stays 51, so
    // the base is never below the directory's end.
    if (base == 0) return file->size() | 1;  // odd, so that the layout pads
    // The layout's offsets were worked out for `base`, so the block must begin exactly there;
    // zeros fill any gap.
    Require(file->size() <= base, "the first directory ends before the layout");
    file->resize(static_cast<size_t>(base), 0);
    file->insert(file->end(), laid_out.block, laid_out.block + laid_out.size);
    return base;
}

// Blocks are compared byte for byte, offsets included, so both layouts must have been made for the
// same base and byte order. An empty layout may have no block, hence the size test before memcmp.
bool SameLayout(const ExifForTiff& a, const ExifForTiff& b)
{
    bool same = a.size == b.size && a.exif_offset == b.exif_offset && a.gps_offset == b.gps_offset &&
                a.orientation == b.orientation && a.text_count == b.text_count &&
                (a.size == 0 || memcmp(a.block, b.block, a.size) == 0);
    for (int i = 0; same && i < a.text_count; ++i)
        same = a.texts[i].tag == b.texts[i].tag && strcmp(a.texts[i].text, b.texts[i].text) == 0;
    return same;
}

// Works in two passes, because the base depends on the length of the first directory and its
// texts, which only a layout can tell. The first layout, at 64, serves to measure; the second is
// made for the base found and goes into the file.
void CheckLayout(const MetadataBlock& exif, int big)
{
    ExifForTiff first = {};
    Require(LayOutExifForTiff(exif, 64, big, &first, nullptr) == 1, "a collected block lays out");
    Require(first.orientation == ExifOrientation(exif), "the layout's orientation is the block's");
    Bytes file;
    const uint64_t base = TiffFileOf(first, 0, big, &file);
    ExifForTiff laid_out = {};
    Require(LayOutExifForTiff(exif, base, big, &laid_out, nullptr) == 1, "a collected block lays out anywhere");
    Require(laid_out.text_count == first.text_count, "the texts do not depend on the place");
    // The base is odd, so the block must open with a zero byte that brings what follows to an even
    // offset.
    Require(!laid_out.block || laid_out.block[0] == 0, "an odd place is padded");
    TiffFileOf(laid_out, base, big, &file);

    const MetadataBlock whole = {file.data(), file.size()};
    Metadata from_file;
    // With no text, orientation or block the file has an empty directory, and collecting must then
    // return 0.
    Require(CollectExif(TiffBytesOfBlock(whole), &from_file.record) == (laid_out.text_count || laid_out.orientation ||
                                                                          laid_out.block),
            "the file's EXIF is collected when it has any");
    Require(from_file.record.note_count == 0, "the file made of a layout is sound");
    ExifForTiff again = {};
    // Laid out at the same base as before, so that the offsets inside the two blocks can be
    // compared.
    Require(LayOutExifForTiff(from_file.record.exif, base, big, &again, nullptr) == 1, "its EXIF lays out");
    Require(SameLayout(laid_out, again), "and lays out the same");
    FreeExifForTiff(&first);
    FreeExifForTiff(&laid_out);
    FreeExifForTiff(&again);
}

// Collects the raw bytes, then treats the made block as input: collecting it again must change
// nothing. The orientation is set last, since that alters the block the earlier checks use.
void CheckExif(const Bytes& input)
{
    const MetadataBlock block = {const_cast<uint8_t*>(input.data()), input.size()};
    Metadata metadata;
    const int collected = CollectExif(TiffBytesOfBlock(block), &metadata.record);
    RequireSoundRecord(metadata.record);
    Require(collected == (metadata.record.exif.bytes != nullptr), "a block exactly when one was made");
    if (!collected) return;
    Metadata again;
    Require(CollectExif(TiffBytesOfBlock(metadata.record.exif), &again.record) == 1, "a made block is collected");
    Require(again.record.exif.size == metadata.record.exif.size &&
                memcmp(again.record.exif.bytes, metadata.record.exif.bytes, again.record.exif.size) == 0,
            "and comes out the same");
    Require(again.record.note_count == 0, "without a note");
    for (int big : {0, 1}) CheckLayout(metadata.record.exif, big);

    const int orientation = ExifOrientation(metadata.record.exif);
    // Gives a valid value that differs from the present one: 0 becomes 1, 3 becomes 4, 8 becomes
    // 1. A setter that reported success but wrote nothing would therefore be caught.
    Require(orientation >= 0 && orientation <= 8, "an orientation of 0 to 8");
    // A tag whose value is not 1 to 8 reads as none but can be set.
    const int turned = orientation % 8 + 1;
    const int set = SetExifOrientation(&metadata.record.exif, turned);
    Require(set || orientation == 0, "set where there is one");
    if (set) Require(ExifOrientation(metadata.record.exif) == turned, "and read back");
}

// Gives the same bytes to the parser as each of the three chunk types, and sends whatever was kept
// through a chunk and back.
void CheckTextChunks(const Bytes& input)
{
    for (const char* type : {"tEXt", "zTXt", "iTXt"}) {
        Metadata metadata;
        ReadPngTextChunk(type, input.data(), input.size(), &metadata.record);
        RequireSoundRecord(metadata.record);
        Require(metadata.record.text_count <= 1, "one chunk, one text at most");
        if (metadata.record.xmp.bytes)
            Require(XmpPacketIsWhole(metadata.record.xmp.bytes, metadata.record.xmp.size), "a kept packet is whole");
        std::vector<uint8_t> chunk;
        Metadata back;
        if (metadata.record.text_count) {
            const ImageText& text = metadata.record.texts[0];
            Require(MakePngTextChunk(text, &chunk) == 1, "a text's chunk is made");
            // Whichever type the text came from, its made chunk is read as iTXt, the type that
            // also carries the language compared below.
            ReadPngTextChunk("iTXt", chunk.data(), chunk.size(), &back.record);
            Require(back.record.text_count == 1 && strcmp(back.record.texts[0].keyword, text.keyword) == 0 &&
                        strcmp(back.record.texts[0].language, text.language) == 0 &&
                        back.record.texts[0].text.size == text.text.size &&
                        memcmp(back.record.texts[0].text.bytes, text.text.bytes, text.text.size) == 0,
                    "the text comes back from its chunk");
        }
        if (metadata.record.xmp.bytes) {
            Require(MakePngXmpChunk(metadata.record.xmp, &chunk) == 1, "the packet's chunk is made");
            ReadPngTextChunk("iTXt", chunk.data(), chunk.size(), &back.record);
            Require(back.record.xmp.size == metadata.record.xmp.size &&
                        memcmp(back.record.xmp.bytes, metadata.record.xmp.bytes, back.record.xmp.size) == 0,
                    "the packet comes back from its chunk");
        }
    }
}

// Sizes are compared first, so memcmp never runs past the shorter block.
void RequireSameProfile(const MetadataBlock& a, const MetadataBlock& b, const char* what)
{
    Require(a.size == b.size && memcmp(a.bytes, b.bytes, a.size) == 0, what);
}

void CheckProfiles(const Bytes& input)
{
    Metadata from_chunk;
    ReadPngIccpChunk(input.data(), input.size(), &from_chunk.record);
    RequireSoundRecord(from_chunk.record);
    char why[kReasonSize];
    if (from_chunk.record.icc.bytes) {
        const MetadataBlock& icc = from_chunk.record.icc;
        Require(IccProfileIsSound(icc.bytes, icc.size, why) == 1, "a kept profile is sound");
        std::vector<uint8_t> chunk;
        Require(MakePngIccpChunk(icc, from_chunk.record.icc_name, &chunk) == 1, "its chunk is made");
        Metadata back;
        ReadPngIccpChunk(chunk.data(), chunk.size(), &back.record);
        RequireSameProfile(back.record.icc, icc, "the profile comes back from its chunk");
        Require(strcmp(back.record.icc_name, from_chunk.record.icc_name) == 0, "with its name");
    }

    // The input as JPEG segments, cut before each mark.
    IccSegments segments = {};
    // Adding the mark's length to `at`, not subtracting it from the size, keeps an input shorter
    // than the mark from wrapping round.
    const size_t mark = sizeof kIccJpegHeader;
    std::vector<size_t> starts;
    for (size_t at = 0; at + mark <= input.size(); ++at)
        if (memcmp(&input[at], kIccJpegHeader, mark) == 0) starts.push_back(at);
    // Bytes before the first mark belong to no piece: marks at 5 and 40 in 100 bytes give 5 to 39
    // and 40 to 99. Each piece has its own block, so a read past one does not land unseen in the
    // next.
    std::vector<Bytes> pieces;
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t end = i + 1 < starts.size() ? starts[i + 1] : input.size();
        pieces.emplace_back(input.begin() + static_cast<long>(starts[i]), input.begin() + static_cast<long>(end));
    }
    for (const Bytes& piece : pieces) AddIccSegment(&segments, piece.data(), piece.size());
    Metadata from_segments;
    JoinIccSegments(segments, &from_segments.record);
    RequireSoundRecord(from_segments.record);
    if (from_segments.record.icc.bytes)
        Require(IccProfileIsSound(from_segments.record.icc.bytes, from_segments.record.icc.size, why) == 1,
                "a joined profile is sound");

    // The input as a profile, split and joined again, last segment first.
    if (!IccProfileIsSound(input.data(), input.size(), why)) return;
    const MetadataBlock profile = {const_cast<uint8_t*>(input.data()), input.size()};
    const int count = IccSegmentCount(profile);
    Require(count >= 1, "a sound profile has segments");
    // Sized once, before any segment is added, and kept until after the join, so the segments'
    // bytes stay where they are.
    std::vector<std::vector<uint8_t>> made(static_cast<size_t>(count));
    IccSegments split = {};
    // Added in reverse, so the join has to go by the numbers in the segments and not by their
    // arrival.
    for (int i = count - 1; i >= 0; --i) {
        MakeIccSegment(profile, i, &made[static_cast<size_t>(i)]);
        // A JPEG marker's 16-bit length counts its own two bytes: 65535 - 2 = 65533.
        Require(made[static_cast<size_t>(i)].size() <= 65533, "a segment fits its marker");
        AddIccSegment(&split, made[static_cast<size_t>(i)].data(), made[static_cast<size_t>(i)].size());
    }
    Metadata joined;
    JoinIccSegments(split, &joined.record);
    RequireSameProfile(joined.record.icc, profile, "the profile comes back from its segments");
}

}  // namespace

// Each check gets the same unchanged copy and makes its own records, so none depends on another
// having run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input in a block of its own size, so that a read past it is seen.
    const Bytes input(data, data + size);
    CheckExif(input);
    CheckTextChunks(input);
    CheckProfiles(input);
    // Either answer is right for arbitrary bytes, so the result is dropped; the call is here for
    // its reads.
    XmpPacketIsWhole(input.data(), input.size());
    return 0;
}

// The metadata record (its limit and notes) and the chunks and segments the
// formats wrap metadata in: PNG's text chunks and iCCP, JPEG's APP2 profile
// segments, XMP's marks; the hostile chunks of fuzz/hostile_metadata.h.
#include "fuzz/hostile_metadata.h"
#include "host/codecs/metadata_chunks.h"
#include "tests/native/support/held_metadata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using hostile::MetadataBytes;

// A block whose pointer is null gives an empty string, so a block left out and a block of no bytes
// compare alike here. Passing the size, rather than relying on the NUL behind the bytes, keeps a
// NUL inside the text.
std::string TextOf(const MetadataBlock& block)
{
    return block.bytes ? std::string(reinterpret_cast<const char*>(block.bytes), block.size) : std::string();
}

// The same for raw bytes: a null block compares equal to an empty expectation, which lets one
// comparison cover both a kept and a refused block.
MetadataBytes BytesOf(const MetadataBlock& block)
{
    return block.bytes ? MetadataBytes(block.bytes, block.bytes + block.size) : MetadataBytes();
}

// Sends a chunk to the reader of its type. Only iCCP has a reader of its own; the text reader is
// told the type, since tEXt, zTXt and iTXt lay out their data differently.
void ReadChunk(const std::string& type, const MetadataBytes& data, ImageMetadata* metadata)
{
    if (type == "iCCP") ReadPngIccpChunk(data.data(), data.size(), metadata);
    else ReadPngTextChunk(type.c_str(), data.data(), data.size(), metadata);
}

}  // namespace

// --- The record ----------------------------------------------------------------

TEST(MetadataRecord, BlocksCountAgainstTheLimitAndReplaceWhatTheyHeld)
{
    Metadata metadata;
    ImageMetadata& record = metadata.record;
    // Two blocks of half the limit, the second 10 bytes short, leave exactly 10 bytes free. The
    // refusals below all turn on that remainder.
    std::vector<uint8_t> half(kMetadataLimitBytes / 2, 1);
    ASSERT_EQ(1, KeepMetadataBlock(&record, &record.icc, half.data(), half.size(), "the ICC profile"));
    ASSERT_EQ(1, KeepMetadataBlock(&record, &record.xmp, half.data(), half.size() - 10, "the XMP packet"));
    EXPECT_EQ(kMetadataLimitBytes - 10, record.bytes_held);
    // The index is one past the block's last byte. That NUL is not part of the size, nor of
    // bytes_held, which stands at the limit less 10.
    EXPECT_EQ(0, record.icc.bytes[half.size()]) << "a NUL follows the block";

    // 11 more bytes do not fit; replacing the profile frees its bytes first.
    const uint8_t eleven[11] = {};
    // A refusal must leave the record as it was: no pointer, the same total, and a note with the
    // size that did not fit.
    EXPECT_EQ(0, KeepMetadataBlock(&record, &record.exif, eleven, sizeof eleven, "the EXIF"));
    EXPECT_EQ(nullptr, record.exif.bytes);
    EXPECT_EQ(kMetadataLimitBytes - 10, record.bytes_held);
    EXPECT_NE(std::string::npos, metadata.Notes().find("the EXIF left out: its 11 bytes would pass the limit"));
    // Were the old profile still counted, 11 bytes would again be one too many. With its half
    // released first, the total becomes half - 10 + 11, that is half + 1.
    EXPECT_EQ(1, KeepMetadataBlock(&record, &record.icc, eleven, sizeof eleven, "the ICC profile"));
    EXPECT_EQ(half.size() - 10 + 11, record.bytes_held);
    // The record holds half + 1 bytes, so another half comes to one byte past the limit. Texts are
    // thus held to the same total as the blocks.
    EXPECT_EQ(0, KeepImageText(&record, "Comment", "", half.data(), half.size()));
    EXPECT_EQ(0, record.text_count);

    // Clearing drops the blocks, the byte count and the notes together, so the record can be
    // filled again from nothing.
    ClearImageMetadata(&record);
    EXPECT_EQ(nullptr, record.icc.bytes);
    EXPECT_EQ(0u, record.bytes_held);
    EXPECT_EQ(0, record.note_count);
}

TEST(MetadataRecord, TextsAreCheckedAndCounted)
{
    Metadata metadata;
    ImageMetadata& record = metadata.record;
    const uint8_t text[] = {'h', 'i'};
    EXPECT_EQ(1, KeepImageText(&record, "Comment", "en", text, sizeof text));
    EXPECT_STREQ("Comment", record.texts[0].keyword);
    EXPECT_STREQ("en", record.texts[0].language);
    EXPECT_EQ("hi", TextOf(record.texts[0].text));
    // The keyword's bounds from both sides: 0 and 80 characters are refused, while 79 is taken
    // below. A refused text uses up no slot, so the next one lands in texts[1].
    EXPECT_EQ(0, KeepImageText(&record, "", "", text, 2));
    EXPECT_EQ(0, KeepImageText(&record, std::string(80, 'k').c_str(), "", text, 2));
    // An overlong language tag costs only the tag. The call still returns 1, the text is kept with
    // an empty language, and a note tells of the loss.
    EXPECT_EQ(1, KeepImageText(&record, std::string(79, 'k').c_str(), std::string(40, 'l').c_str(), text, 2));
    EXPECT_STREQ("", record.texts[1].language) << "a language tag too long for the record is left out";
    // Slots 0 and 1 are taken, so the loop starts at 2 and fills the table to its last slot. The
    // call after it must then fail for want of a slot, not of bytes.
    for (int i = 2; i < kMaxImageTexts; ++i) ASSERT_EQ(1, KeepImageText(&record, "Note", "", text, 2));
    EXPECT_EQ(0, KeepImageText(&record, "Too many", "", text, 2));
    EXPECT_EQ(kMaxImageTexts, record.text_count);
    // Two bytes for each text kept: keywords and language tags do not count against the limit, and
    // neither do the refused texts.
    EXPECT_EQ(2u * kMaxImageTexts, record.bytes_held);
    const std::string notes = metadata.Notes();
    EXPECT_NE(std::string::npos, notes.find("keyword is not 1 to 79 characters")) << notes;
    EXPECT_NE(std::string::npos, notes.find("the text \"Too many\" left out: an image keeps at most 64 texts")) << notes;
    EXPECT_NE(std::string::npos, notes.find("its tag is too long")) << notes;
}

// A note already there is not added again; once the notes are full the last
// says that more was left out.
TEST(MetadataRecord, NotesAreToldOnceAndTheirEndSaysSo)
{
    Metadata metadata;
    ImageMetadata& record = metadata.record;
    // Both calls format to the same words, and the second adds nothing. This keeps a file that
    // repeats one kind of damage from filling the notes.
    NoteLeftOut(&record, "the same %d", 1);
    NoteLeftOut(&record, "the same %d", 1);
    EXPECT_EQ(1, record.note_count);
    // Slot 0 holds "the same 1", so "note i" goes to slot i + 1. The expectations below put "note
    // 13" in slot 14, the last but one; the final slot belongs to the closing message, and later
    // notes are dropped.
    for (int i = 0; i < kMaxMetadataNotes + 5; ++i) NoteLeftOut(&record, "note %d", i);
    EXPECT_EQ(kMaxMetadataNotes, record.note_count);
    EXPECT_STREQ("the same 1", record.notes[0]);
    EXPECT_STREQ("note 13", record.notes[kMaxMetadataNotes - 2]);
    EXPECT_STREQ("more metadata left out than these notes tell", record.notes[kMaxMetadataNotes - 1]);
}

// --- PNG chunks ----------------------------------------------------------------

// Each hostile chunk: the text, packet or profile kept, or a note that names
// the damage.
TEST(PngChunks, HostileChunks)
{
    // A fresh record for each chunk keeps the notes, texts and byte counts of one case out of the
    // next.
    for (const hostile::HostileChunk& chunk : hostile::HostileChunks()) {
        Metadata metadata;
        ReadChunk(chunk.type, chunk.data, &metadata.record);
        const std::string& name = chunk.name;
        // An empty note in the table is itself an expectation: the chunk must be read without any
        // complaint. Otherwise the expected words need only appear somewhere in the notes.
        if (chunk.note.empty()) EXPECT_EQ("", metadata.Notes()) << name;
        else EXPECT_NE(std::string::npos, metadata.Notes().find(chunk.note)) << name << ": " << metadata.Notes();
        // An empty keyword means that no text may be kept. In the other branch the count is
        // asserted, as texts[0] is read next; a failure there ends the test, not just this case.
        if (chunk.keyword.empty()) {
            EXPECT_EQ(0, metadata.record.text_count) << name;
        } else {
            ASSERT_EQ(1, metadata.record.text_count) << name;
            EXPECT_STREQ(chunk.keyword.c_str(), metadata.record.texts[0].keyword) << name;
            EXPECT_EQ(chunk.text, TextOf(metadata.record.texts[0].text)) << name;
        }
        // An iCCP chunk can fill only the profile and a text chunk only the XMP packet. If the
        // table expects no block, chunk.block is empty and matches the null block through BytesOf.
        const MetadataBlock& block = chunk.type == "iCCP" ? metadata.record.icc : metadata.record.xmp;
        EXPECT_TRUE(chunk.block == BytesOf(block)) << name;
        // The profile's name must be set together with the profile. When the profile is refused
        // the name has to stay empty, or the record would name something it does not hold.
        EXPECT_EQ(chunk.type == "iCCP" && !chunk.block.empty() ? "sRGB-like" : "", std::string(metadata.record.icc_name))
            << name;
        // Adds up what the record really holds and compares it with the running total. A chunk
        // dropped halfway through reading must leave nothing counted, or later metadata would be
        // refused too early.
        size_t held = metadata.record.xmp.size + metadata.record.icc.size;
        for (int i = 0; i < metadata.record.text_count; ++i) held += metadata.record.texts[i].text.size;
        EXPECT_EQ(held, metadata.record.bytes_held) << name;
    }
}

// The iTXt's language and its compression (chosen when smaller) survive a
// round trip; XMP stays uncompressed; so do profiles and their names.
TEST(PngChunks, MadeChunksReadBack)
{
    const std::string repeated(5000, 'z');
    // The literal is split before the e because a hex escape takes in every hex digit that
    // follows: joined, \x9F and e would be read as one oversized escape.
    const std::string short_text = "Gr\xC3\xBC\xC3\x9F" "e";
    // Three sizes: 7 bytes of UTF-8 that deflating would not shorten, 5000 equal bytes that shrink
    // to very little, and an empty text, which must come back as a text and not as none.
    for (const std::string& text : {short_text, repeated, std::string()}) {
        Metadata source;
        ASSERT_EQ(1, KeepImageText(&source.record, "Title", "de-AT", reinterpret_cast<const uint8_t*>(text.data()),
                                   text.size()));
        std::vector<uint8_t> data;
        ASSERT_EQ(1, MakePngTextChunk(source.record.texts[0], &data));
        // In an iTXt chunk the keyword and its NUL come first and the compression flag right
        // after. "Title" takes bytes 0 to 4 and its NUL byte 5, so the flag is byte 6.
        const size_t flag_at = strlen("Title") + 1;
        EXPECT_EQ(text.size() > 100 ? 1 : 0, data[flag_at]) << "compressed when smaller";
        // For the 5000 bytes the bound is 600, which only compressed data can meet. For the two
        // short texts it is 100, room enough for the keyword, language and flags.
        EXPECT_LT(data.size(), text.size() / 10 + 100);
        Metadata read;
        ReadPngTextChunk("iTXt", data.data(), data.size(), &read.record);
        ASSERT_EQ(1, read.record.text_count);
        EXPECT_STREQ("Title", read.record.texts[0].keyword);
        EXPECT_STREQ("de-AT", read.record.texts[0].language);
        EXPECT_EQ(text, TextOf(read.record.texts[0].text));
    }

    const std::string packet = hostile::XmpPacket();
    Metadata with_xmp;
    ASSERT_EQ(1, KeepMetadataBlock(&with_xmp.record, &with_xmp.record.xmp, reinterpret_cast<const uint8_t*>(packet.data()),
                                   packet.size(), "the XMP packet"));
    std::vector<uint8_t> xmp_chunk;
    ASSERT_EQ(1, MakePngXmpChunk(with_xmp.record.xmp, &xmp_chunk));
    // The keyword is 17 characters; the five NULs after it are its terminator, the compression
    // flag, the method, the empty language tag and the empty translated keyword. memcmp is needed
    // since a string comparison would stop at the first NUL.
    EXPECT_EQ(0, memcmp(xmp_chunk.data(), "XML:com.adobe.xmp\0\0\0\0\0", 22)) << "keyword, flag 0, no language";
    Metadata xmp_read;
    ReadPngTextChunk("iTXt", xmp_chunk.data(), xmp_chunk.size(), &xmp_read.record);
    EXPECT_EQ(packet, TextOf(xmp_read.record.xmp));
    EXPECT_EQ(0, xmp_read.record.text_count);
    // The same chunk read again into a record that already has a packet. KeepMetadataBlock would
    // replace the old block, so it is the chunk reader that has to notice the first packet and
    // refuse the second.
    ReadPngTextChunk("iTXt", xmp_chunk.data(), xmp_chunk.size(), &xmp_read.record);
    EXPECT_NE(std::string::npos, xmp_read.Notes().find("a second XMP packet (PNG iTXt) left out"));

    const MetadataBytes profile = hostile::IccProfile(3000);
    // The block only points into profile, which keeps ownership and must outlive it. The cast is
    // there because the block's pointer is not const; it must not be put into a record that would
    // free it.
    MetadataBlock icc = {const_cast<uint8_t*>(profile.data()), profile.size()};
    // Only the first name can stand in the chunk. An empty name and one with a line break both
    // come back as "ICC profile", and the profile itself is unharmed by the bad name.
    for (const char* name : {"Display P3", "", "bad\nname"}) {
        std::vector<uint8_t> iccp;
        ASSERT_EQ(1, MakePngIccpChunk(icc, name, &iccp));
        Metadata read;
        ReadPngIccpChunk(iccp.data(), iccp.size(), &read.record);
        EXPECT_TRUE(profile == BytesOf(read.record.icc)) << name;
        EXPECT_STREQ(strcmp(name, "Display P3") == 0 ? name : "ICC profile", read.record.icc_name);
        ReadPngIccpChunk(iccp.data(), iccp.size(), &read.record);
        EXPECT_NE(std::string::npos, read.Notes().find("a second ICC profile")) << name;
    }
}

// Inflating stops at what is left of the limit: beside a record nearly full
// a small zTXt no longer fits.
TEST(PngChunks, InflatingIsBoundedByWhatIsLeftOfTheLimit)
{
    Metadata metadata;
    // Leaves exactly 100 bytes, so the two chunks below lie on either side of the edge: one
    // inflates to 100 bytes, the other to 101.
    std::vector<uint8_t> large(kMetadataLimitBytes - 100, 7);
    ASSERT_EQ(1, KeepMetadataBlock(&metadata.record, &metadata.record.icc, large.data(), large.size(), "the ICC profile"));
    // A zTXt chunk is the keyword with its NUL, a zero byte for the compression method, then the
    // deflated text. Both chunks are tiny as stored; only the inflated size decides.
    const MetadataBytes fits = hostile::Joined({hostile::Terminated("A"), {0}, hostile::Deflated(MetadataBytes(100, 'a'))});
    const MetadataBytes too_long =
        hostile::Joined({hostile::Terminated("B"), {0}, hostile::Deflated(MetadataBytes(101, 'a'))});
    // The chunk that is too long goes first on purpose: had it left any byte counted, the one that
    // fits exactly would be refused after it.
    ReadPngTextChunk("zTXt", too_long.data(), too_long.size(), &metadata.record);
    EXPECT_EQ(0, metadata.record.text_count);
    EXPECT_NE(std::string::npos, metadata.Notes().find("the PNG zTXt \"B\" left out: it inflates past the limit"));
    ReadPngTextChunk("zTXt", fits.data(), fits.size(), &metadata.record);
    EXPECT_EQ(1, metadata.record.text_count);
    // The limit itself may be reached; only going past it is refused.
    EXPECT_EQ(kMetadataLimitBytes, metadata.record.bytes_held);
    // Latin-1 that grows past the limit as UTF-8.
    Metadata nearly_full;
    ASSERT_EQ(1, KeepMetadataBlock(&nearly_full.record, &nearly_full.record.icc, large.data(), large.size(), "the ICC profile"));
    // 60 bytes would fit in the 100 that are left, but 0xE9 takes two bytes in UTF-8, so the text
    // grows to 120. The check has to use the converted size.
    const MetadataBytes wide = hostile::Joined({hostile::Terminated("C"), MetadataBytes(60, 0xE9)});
    ReadPngTextChunk("tEXt", wide.data(), wide.size(), &nearly_full.record);
    EXPECT_EQ(0, nearly_full.record.text_count);
    EXPECT_NE(std::string::npos, nearly_full.Notes().find("would pass the limit"));
}

// --- JPEG profile segments -------------------------------------------------------

// Segments made for a profile of several come back whole in any order.
TEST(IccSegments, MadeSegmentsJoinInAnyOrder)
{
    const MetadataBytes profile = hostile::IccProfile(200000);
    MetadataBlock icc = {const_cast<uint8_t*>(profile.data()), profile.size()};
    // A segment carries at most 65519 bytes of profile. Three hold 196557 of the 200000, so a
    // fourth is needed for the remaining 3443.
    const int count = IccSegmentCount(icc);
    ASSERT_EQ(4, count);
    std::vector<std::vector<uint8_t>> segments(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        MakeIccSegment(icc, i, &segments[static_cast<size_t>(i)]);
        // A JPEG segment's length field has 16 bits and counts its own two bytes, which leaves
        // 65533. Of these 14 are the header: a 12-byte identifier, the segment's number at byte
        // 12, counted from 1, and the count at byte 13.
        EXPECT_LE(segments[static_cast<size_t>(i)].size(), 65533u);
        EXPECT_EQ(i + 1, segments[static_cast<size_t>(i)][12]);
        EXPECT_EQ(count, segments[static_cast<size_t>(i)][13]);
    }
    EXPECT_EQ(65533u, segments[0].size());
    std::vector<uint8_t> none;
    // An index equal to the count is one past the last segment, and the output stays empty.
    MakeIccSegment(icc, count, &none);
    EXPECT_TRUE(none.empty());

    IccSegments collected = {};
    // Added from last to first, so the join has to go by the number in each segment and not by the
    // order of arrival.
    for (int i = count - 1; i >= 0; --i)
        AddIccSegment(&collected, segments[static_cast<size_t>(i)].data(), segments[static_cast<size_t>(i)].size());
    const uint8_t other[] = "http://ns.adobe.com/xap/1.0/";
    AddIccSegment(&collected, other, sizeof other);  // not a profile's: passed by
    Metadata metadata;
    JoinIccSegments(collected, &metadata.record);
    EXPECT_EQ("", metadata.Notes());
    EXPECT_TRUE(profile == BytesOf(metadata.record.icc));

    EXPECT_EQ(0, IccSegmentCount(MetadataBlock{nullptr, 0}));
    // The count is a single byte, so 255 full segments, 16707345 bytes, are the most a JPEG can
    // carry. One byte more would need a 256th, and the answer is then 0, as for no profile.
    MetadataBytes largest(255 * 65519);
    EXPECT_EQ(255, IccSegmentCount(MetadataBlock{largest.data(), largest.size()}));
    EXPECT_EQ(0, IccSegmentCount(MetadataBlock{largest.data(), largest.size() + 1})) << "too large for 255 segments";
}

// Segments as a JPEG may hold them, each case with what must come of it.
TEST(IccSegments, DamagedSegments)
{
    const MetadataBytes profile = hostile::IccProfile(3000);
    const std::vector<MetadataBytes> three = hostile::IccSegmentsOf(profile, 3);
    MetadataBytes lying = profile;
    // The header's first four bytes are the profile's size, high byte first. 3000 is 0x0BB8; with
    // byte 2 set to 0x20 it reads 0x20B8, or 8376, while 3000 bytes are there.
    lying[2] = 0x20;  // the header claims 8192 + … bytes
    // Numbers up to 200 do not fit a signed byte, so this case also shows that number and count
    // are read as unsigned.
    const std::vector<MetadataBytes> many = hostile::IccSegmentsOf(hostile::IccProfile(20000), 200);
    // A profile is joined whole or not at all: one bad segment loses it, even when the good ones
    // would suffice, as in "number past the count". The cut segment keeps 13 bytes, the identifier
    // and number but not the count. No segments at all is not damage, hence no note.
    const struct {
        const char* what;
        std::vector<MetadataBytes> segments;
        bool joined;
        const char* note;
    } cases[] = {
        {"in order", three, true, ""},
        {"out of order", {three[2], three[0], three[1]}, true, ""},
        {"200 segments", many, true, ""},
        {"one missing", {three[0], three[2]}, false, "its segment 2 of 3 is missing"},
        {"the last missing", {three[0], three[1]}, false, "its segment 3 of 3 is missing"},
        {"counts disagree", {three[0], hostile::IccSegment(2, 4, {}), three[1], three[2]}, false,
         "the segments' counts disagree"},
        {"a number twice", {three[0], three[1], three[1], three[2]}, false, "a segment's number came twice"},
        {"number 0", {hostile::IccSegment(0, 1, profile)}, false, "a segment's number is not within the count"},
        {"number past the count", {three[0], three[1], three[2], hostile::IccSegment(4, 3, {})}, false,
         "not within the count"},
        {"count 0", {hostile::IccSegment(1, 0, profile)}, false, "not within the count"},
        {"cut in its header", {three[0], MetadataBytes(three[1].begin(), three[1].begin() + 13), three[2]}, false,
         "a segment is cut short"},
        {"the length field lies", {hostile::IccSegment(1, 1, lying)}, false, "its header gives"},
        {"not a profile", {hostile::IccSegment(1, 1, MetadataBytes(200, 9))}, false, "its header gives"},
        {"none", {}, false, ""},
    };
    for (const auto& test_case : cases) {
        IccSegments segments = {};
        // AddIccSegment is not given the record, so whatever it finds wrong has to be kept in the
        // collection until JoinIccSegments turns it into a note.
        for (const MetadataBytes& segment : test_case.segments) AddIccSegment(&segments, segment.data(), segment.size());
        Metadata metadata;
        JoinIccSegments(segments, &metadata.record);
        EXPECT_EQ(test_case.joined, metadata.record.icc.bytes != nullptr) << test_case.what;
        if (*test_case.note) EXPECT_NE(std::string::npos, metadata.Notes().find(test_case.note)) << test_case.what;
        else EXPECT_EQ("", metadata.Notes()) << test_case.what;
    }
    // The table above checks only that a profile came out. Here the 200 pieces are joined again
    // and compared byte for byte.
    IccSegments two_hundred = {};
    for (const MetadataBytes& segment : many) AddIccSegment(&two_hundred, segment.data(), segment.size());
    Metadata joined;
    JoinIccSegments(two_hundred, &joined.record);
    EXPECT_TRUE(hostile::IccProfile(20000) == BytesOf(joined.record.icc));
}

TEST(IccProfile, SoundnessNamesWhatIsWrong)
{
    MetadataBytes profile = hostile::IccProfile(500);
    char why[kReasonSize] = "";
    EXPECT_EQ(1, IccProfileIsSound(profile.data(), profile.size(), why));
    // The bytes are unchanged and only the length passed in is one less, as with a file cut at its
    // end. The size in the header must match exactly.
    EXPECT_EQ(0, IccProfileIsSound(profile.data(), 499, why));
    EXPECT_STREQ("its header gives 500 bytes, it has 499", why);
    // 127 bytes also disagree with the 500 in the header, but the reason given is the short
    // header: the length is checked before any field is read from it.
    EXPECT_EQ(0, IccProfileIsSound(profile.data(), 127, why));
    EXPECT_STREQ("it is shorter than a profile's 128-byte header", why);
    // Byte 37 is the second letter of the signature "acsp" at bytes 36 to 39. The size still
    // agrees, so only the signature can be at fault.
    profile[37] = 'b';
    EXPECT_EQ(0, IccProfileIsSound(profile.data(), profile.size(), why));
    EXPECT_STREQ("it lacks a profile's signature", why);
}

// --- XMP -----------------------------------------------------------------------

TEST(Xmp, APacketIsWholeOnlyWithItsEnd)
{
    const std::string packet = hostile::XmpPacket();
    // Points just past the closing element's last character, so a cut at meta_end keeps the
    // element whole and a cut one byte earlier loses its ">".
    const size_t meta_end = packet.find("</x:xmpmeta>") + strlen("</x:xmpmeta>");
    // A packet is whole once x:xmpmeta is closed or the xpacket end mark is complete; this is why
    // a cut inside the trailer still passes. A closed rdf:RDF is enough only when no x:xmpmeta was
    // opened around it.
    const struct {
        const char* what;
        std::string bytes;
        int whole;
    } cases[] = {
        {"whole", packet, 1},
        {"without its trailer", packet.substr(0, meta_end), 1},
        {"wrapper end alone", "<?xpacket begin=''?><x:xmpmeta><?xpacket end='r'?>", 1},
        {"RDF alone", "<rdf:RDF xmlns:rdf='r'></rdf:RDF>", 1},
        {"cut in the closing element", packet.substr(0, meta_end - 1), 0},
        {"cut in the middle", packet.substr(0, packet.size() / 2), 0},
        {"cut in the wrapper's end", packet.substr(0, packet.size() - 1), 1},
        {"wrapped RDF without the wrapper's end", "<x:xmpmeta><rdf:RDF></rdf:RDF>", 0},
        {"end mark without its close", "<x:xmpmeta><?xpacket end=", 0},
        {"empty", "", 0},
    };
    for (const auto& test_case : cases)
        EXPECT_EQ(test_case.whole, XmpPacketIsWhole(reinterpret_cast<const uint8_t*>(test_case.bytes.data()),
                                                    test_case.bytes.size()))
            << test_case.what;
    // Every cut before the closing element is not whole.
    for (size_t cut = 0; cut < meta_end; cut += 7)
        EXPECT_EQ(0, XmpPacketIsWhole(reinterpret_cast<const uint8_t*>(packet.data()), cut)) << cut;
}

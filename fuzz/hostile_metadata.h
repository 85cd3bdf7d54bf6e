// Hostile metadata: EXIF blocks, PNG text and profile chunks and JPEG
// profile segments as bytes, each named for what is wrong with it, with what
// the codec layer must make of it. The native tests check each; the fuzz
// build writes them as seeds. Header-only, over the standard library and
// zlib (native builds only).
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace hostile {

using MetadataBytes = std::vector<uint8_t>;

// --- EXIF ------------------------------------------------------------------

inline void PutExif16(MetadataBytes& bytes, size_t at, uint32_t value, bool big)
{
    // Overwrites two bytes that must already exist. 0x0112 becomes 01 12 in big-endian order and
    // 12 01 in little-endian; bits above the low 16 are dropped.
    bytes[at + (big ? 0 : 1)] = static_cast<uint8_t>(value >> 8);
    bytes[at + (big ? 1 : 0)] = static_cast<uint8_t>(value);
}

inline void PutExif32(MetadataBytes& bytes, size_t at, uint32_t value, bool big)
{
    // i runs from the most significant byte down, with shifts of 24, 16, 8 and 0; little-endian
    // order stores the same bytes from at + 3 back to at.
    for (int i = 0; i < 4; ++i) bytes[at + (big ? i : 3 - i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// One entry: its value's bytes already in the block's order.
struct ExifField {
    uint16_t tag;
    uint16_t type;
    // Counts values of the type, not bytes: three rationals have count 3 and 24 bytes of value.
    // BuildExif writes it as given and never compares it with the value's size.
    uint32_t count;
    MetadataBytes value;
};

inline ExifField AsciiField(uint16_t tag, const std::string& text)
{
    // The closing NUL belongs to the count. "R98" gives count 4 and still fits inside its entry,
    // while "Canon" gives 6 and is stored outside it.
    MetadataBytes value(text.begin(), text.end());
    value.push_back(0);
    return {tag, 2, static_cast<uint32_t>(value.size()), value};
}

inline ExifField ShortField(uint16_t tag, uint16_t number, bool big)
{
    // Two bytes, placed at the start of the entry's four-byte value part in either byte order; the
    // two after them stay zero.
    MetadataBytes value(2);
    PutExif16(value, 0, number, big);
    return {tag, 3, 1, value};
}

// A pointer to a directory; the builder fills in its offset.
inline ExifField PointerField(uint16_t tag) { return {tag, 4, 1, MetadataBytes(4)}; }

inline ExifField RationalsField(uint16_t tag, const std::vector<std::pair<uint32_t, uint32_t>>& numbers, bool big)
{
    // Each pair is a numerator and a denominator of 4 bytes, so {1, 250} takes 8 bytes and is
    // always too big for its entry.
    MetadataBytes value(8 * numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) {
        PutExif32(value, 8 * i, numbers[i].first, big);
        PutExif32(value, 8 * i + 4, numbers[i].second, big);
    }
    return {tag, 5, static_cast<uint32_t>(numbers.size()), value};
}

// Where the builder put each directory and each of its entries.
struct ExifDirectoryAt {
    // Stays 0 for a directory that was left out. No real directory can lie there, as the header
    // takes the first 8 bytes.
    size_t at = 0;
    // Offsets of the 12-byte entries in the order given: tag at +0, type at +2, count at +4, value
    // or its offset at +8. The damage cases patch at these distances.
    std::vector<size_t> entries;
};

// This is the order of the array handed to BuildExif and of the directories in the block, so
// interop comes before GPS. The last name is their number.
enum ExifDirectoryIndex { kExifFirst, kExifExif, kExifInterop, kExifGps, kExifDirectories };

struct ExifBuilt {
    MetadataBytes bytes;
    bool big = false;
    ExifDirectoryAt directories[kExifDirectories];
};

// A TIFF structure of the directories given (empty ones left out), each
// followed by its values; pointer fields (34665, 34853, 40965) get their
// directory's offset.
inline ExifBuilt BuildExif(bool big, const std::vector<ExifField> (&directories)[kExifDirectories])
{
    ExifBuilt built;
    built.big = big;
    MetadataBytes& bytes = built.bytes;
    // Byte order mark, the number 42 in that order, then the offset of the first directory. The
    // offset is fixed at 8 because that directory is written straight after this header.
    bytes = big ? MetadataBytes{'M', 'M', 0, 42, 0, 0, 0, 8} : MetadataBytes{'I', 'I', 42, 0, 8, 0, 0, 0};
    for (int d = 0; d < kExifDirectories; ++d) {
        const std::vector<ExifField>& fields = directories[d];
        if (fields.empty()) continue;
        // TIFF wants directories and values at even offsets, so an odd length gets a padding byte
        // first. The same is done before each value stored outside its entry.
        if (bytes.size() & 1) bytes.push_back(0);
        ExifDirectoryAt& where = built.directories[d];
        where.at = bytes.size();
        // Room for the entry count, 12 bytes per entry and the 4-byte offset of a next directory,
        // which stays zero for none. All of it is reserved before any value is appended, so values
        // land behind the whole directory. One entry takes 2 + 12 + 4 = 18 bytes.
        bytes.resize(bytes.size() + 2 + 12 * fields.size() + 4);
        PutExif16(bytes, where.at, static_cast<uint32_t>(fields.size()), big);
        for (size_t i = 0; i < fields.size(); ++i) {
            const ExifField& field = fields[i];
            const size_t entry = where.at + 2 + 12 * i;
            where.entries.push_back(entry);
            PutExif16(bytes, entry, field.tag, big);
            PutExif16(bytes, entry + 2, field.type, big);
            PutExif32(bytes, entry + 4, field.count, big);
            // Up to 4 bytes go into the entry itself, from its start. Anything longer is appended
            // to the block and the entry holds its offset instead.
            if (field.value.size() <= 4) {
                std::memcpy(&bytes[entry + 8], field.value.data(), field.value.size());
                continue;
            }
            if (bytes.size() & 1) bytes.push_back(0);
            // Must come before the insert: the block's present size is where the value is about to
            // start.
            PutExif32(bytes, entry + 8, static_cast<uint32_t>(bytes.size()), big);
            bytes.insert(bytes.end(), field.value.begin(), field.value.end());
        }
    }
    // The pointers, now that every directory has its place.
    const struct {
        int from;
        uint16_t tag;
        int to;
    } pointers[] = {{kExifFirst, 34665, kExifExif}, {kExifFirst, 34853, kExifGps}, {kExifExif, 40965, kExifInterop}};
    // A second pass is needed because the Exif, interop and GPS directories are placed after the
    // entries that point to them. A pointer is matched by its directory as well as its tag; one
    // whose target was left out gets offset 0.
    for (const auto& pointer : pointers)
        for (size_t i = 0; i < directories[pointer.from].size(); ++i)
            if (directories[pointer.from][i].tag == pointer.tag)
                PutExif32(bytes, built.directories[pointer.from].entries[i] + 8,
                          static_cast<uint32_t>(built.directories[pointer.to].at), big);
    return built;
}

// A sound block of every directory: Make, Orientation 6 and the pointers;
// ExposureTime, DateTimeOriginal; InteroperabilityIndex; GPSVersionID,
// GPSLatitudeRef, GPSLatitude.
inline ExifBuilt SoundExif(bool big, std::vector<ExifField> extra_exif = {})
{
    std::vector<ExifField> exif = {RationalsField(33434, {{1, 250}}, big),
                                   AsciiField(36867, "2024:05:06 07:08:09")};
    // Extra fields go between DateTimeOriginal and the interop pointer. Entries 0 and 1 therefore
    // keep their places, but the pointer is entry 2 only when there are no extras, which the
    // damage cases rely on.
    exif.insert(exif.end(), extra_exif.begin(), extra_exif.end());
    exif.push_back(PointerField(40965));
    const std::vector<ExifField> directories[kExifDirectories] = {
        {AsciiField(271, "Canon"), ShortField(274, 6, big), PointerField(34665), PointerField(34853)},
        exif,
        {AsciiField(1, "R98")},
        {{0, 1, 4, {2, 3, 0, 0}}, AsciiField(1, "N"), RationalsField(2, {{48, 1}, {30, 1}, {0, 1}}, big)},
    };
    return BuildExif(big, directories);
}

// Entry `index` of directory `d`: where its tag, type, count and value lie.
inline size_t EntryAt(const ExifBuilt& built, int d, size_t index) { return built.directories[d].entries[index]; }

// The cases fill this by position, so a change in the order of the fields has to be carried
// through all of them.
struct HostileExif {
    std::string name;  // a file name without extension: letters, digits, '-'
    MetadataBytes bytes;
    int collected;     // what CollectExif gives
    // What the block it makes holds, as "directory:tag" with the directory
    // first, exif, interop or gps; each must be there, nothing else.
    std::vector<std::string> tags;
    std::string note;  // a piece of the note the damage must give; empty for none
};

inline std::vector<std::string> SoundExifTags()
{
    // Must match the entries SoundExif writes without extras. Pointer entries count as tags too,
    // so a case that loses a directory also has to drop the tag that led to it.
    return {"first:271", "first:274", "first:34665", "first:34853", "exif:33434", "exif:36867",
            "exif:40965", "interop:1", "gps:0", "gps:1", "gps:2"};
}

inline std::vector<std::string> Without(std::vector<std::string> tags, const std::vector<std::string>& gone)
{
    // Erasing moves the next tag into the same place, so i-- hands over the old index and steps
    // back before the loop's ++i. At index 0 it wraps round and ++i brings it back to 0. A tag
    // that is not in the list changes nothing.
    for (const std::string& tag : gone)
        for (size_t i = 0; i < tags.size(); ++i)
            if (tags[i] == tag) tags.erase(tags.begin() + static_cast<long>(i--));
    return tags;
}

inline MetadataBytes CutMetadata(MetadataBytes bytes, size_t size)
{
    // Keeps the first `size` bytes. A size beyond the end would add zeros instead of cutting.
    bytes.resize(size);
    return bytes;
}

inline std::vector<HostileExif> HostileExifBlocks()
{
    std::vector<HostileExif> cases;
    const std::vector<std::string> sound = SoundExifTags();
    // Every damage in this loop is made in both byte orders, and the suffix keeps the two names
    // apart.
    for (bool big : {false, true}) {
        const std::string order = big ? "-mm" : "-ii";
        const ExifBuilt base = SoundExif(big);
        // Works on a fresh copy of the sound block, so each case has a single damage and its
        // expected tags follow from the sound list alone.
        const auto patched32 = [&](size_t at, uint32_t value) {
            MetadataBytes bytes = base.bytes;
            PutExif32(bytes, at, value, big);
            return bytes;
        };
        const auto patched16 = [&](size_t at, uint32_t value) {
            MetadataBytes bytes = base.bytes;
            PutExif16(bytes, at, value, big);
            return bytes;
        };
        // A hundred bytes beyond the block, so nothing that starts there can lie inside it.
        const uint32_t past_end = static_cast<uint32_t>(base.bytes.size() + 100);
        // The numbers are positions in SoundExif's lists: entry 2 of the first directory leads to
        // Exif and entry 3 to GPS, and entry 2 of the Exif directory leads to interop. The added 8
        // reaches the offset within the entry.
        const size_t exif_pointer = EntryAt(base, kExifFirst, 2) + 8;
        const size_t gps_pointer = EntryAt(base, kExifFirst, 3) + 8;
        const size_t interop_pointer = EntryAt(base, kExifExif, 2) + 8;
        const uint32_t first_at = static_cast<uint32_t>(base.directories[kExifFirst].at);
        const uint32_t exif_at = static_cast<uint32_t>(base.directories[kExifExif].at);
        // Losing the Exif directory loses interop as well, because the pointer to interop lies
        // inside it.
        const std::vector<std::string> no_exif = Without(sound, {"first:34665", "exif:33434", "exif:36867",
                                                                 "exif:40965", "interop:1"});
        const std::vector<std::string> no_gps = Without(sound, {"first:34853", "gps:0", "gps:1", "gps:2"});
        const std::vector<std::string> no_interop = Without(sound, {"exif:40965", "interop:1"});

        // The undamaged block, expected to keep every tag and give no note, shows that what the
        // other cases lose comes from their damage.
        cases.push_back({"sound" + order, base.bytes, 1, sound, ""});
        // The header and the first directory.
        cases.push_back({"two-bytes" + order, CutMetadata(base.bytes, 2), 0, {}, "cut short in its header"});
        // One byte short of the 8-byte header.
        cases.push_back({"header-cut" + order, CutMetadata(base.bytes, 7), 0, {}, "cut short in its header"});
        // Bytes 4 to 7 of the header hold the first directory's offset.
        cases.push_back({"first-directory-past-the-end" + order, patched32(4, past_end), 0, {},
                         "first directory left out: it lies outside the block"});
        // Offset 2 is inside the block but within the header, so a test against the block's end
        // alone would let it through.
        cases.push_back({"first-directory-in-the-header" + order, patched32(4, 2), 0, {},
                         "first directory left out: it lies outside the block"});
        // Make's value lies past the cut, Orientation's is in its entry.
        cases.push_back({"first-directory-cut" + order, CutMetadata(base.bytes, first_at + 2 + 24 + 5), 1,
                         {"first:274"}, "end of the EXIF first directory left out: its entries run past"});
        // Sub-directories outside or looping.
        cases.push_back({"exif-directory-past-the-end" + order, patched32(exif_pointer, past_end), 1, no_exif,
                         "Exif directory left out: it lies outside the block"});
        // Followed blindly, this pointer would lead back to the directory that holds it and round
        // again.
        cases.push_back({"exif-directory-is-the-first" + order, patched32(exif_pointer, first_at), 1, no_exif,
                         "Exif directory left out: it points back to a directory read before"});
        // No loop here, but the Exif directory has been read by then and would be taken a second
        // time as GPS.
        cases.push_back({"gps-directory-is-the-exif" + order, patched32(gps_pointer, exif_at), 1, no_gps,
                         "GPS directory left out: it points back"});
        cases.push_back({"interop-points-to-its-exif" + order, patched32(interop_pointer, exif_at), 1, no_interop,
                         "Interoperability directory left out: it points back"});
        // An offset 16 below 2^32: adding the 18 bytes of a one-entry directory in 32 bits wraps
        // round to 2, which would look like a place inside the block.
        cases.push_back({"interop-directory-past-the-end" + order, patched32(interop_pointer, 0xFFFFFFF0u), 1,
                         no_interop, "Interoperability directory left out: it lies outside"});
        // Entries.
        cases.push_back({"rational-count-overflows" + order, patched32(EntryAt(base, kExifExif, 0) + 4, 0x20000001u),
                         1, Without(sound, {"exif:33434"}), "tag 33434 of the Exif directory left out: its count"});
        // Patches the offset of GPSLatitude, whose 24 bytes lie outside its entry. Only that tag
        // is lost, and the rest of the directory stays.
        cases.push_back({"value-past-the-end" + order, patched32(EntryAt(base, kExifGps, 2) + 8, past_end), 1,
                         Without(sound, {"gps:2"}), "tag 2 of the GPS directory left out: its value lies outside"});
        // The value starts inside the block, but only 8 of its 24 bytes are left there, so testing
        // the start alone is not enough.
        cases.push_back({"value-running-over-the-end" + order,
                         patched32(EntryAt(base, kExifGps, 2) + 8, static_cast<uint32_t>(base.bytes.size() - 8)), 1,
                         Without(sound, {"gps:2"}), "its value lies outside"});
        // The type is at +2 in the entry. Without a known type the size of one value is unknown
        // too, so the count cannot be turned into a length.
        cases.push_back({"unknown-type" + order, patched16(EntryAt(base, kExifExif, 1) + 2, 99), 1,
                         Without(sound, {"exif:36867"}), "its type is not one TIFF defines"});
        // Type 2 is text, a type TIFF does define, but not one that Orientation may have.
        cases.push_back({"orientation-as-text" + order, patched16(EntryAt(base, kExifFirst, 1) + 2, 2), 1,
                         Without(sound, {"first:274"}), "tag 274 of the first directory left out: its type"});
        // The first of the two is kept: ExposureTime's value under DateTimeOriginal's tag.
        cases.push_back({"tag-given-twice" + order, patched16(EntryAt(base, kExifExif, 0), 36867), 1,
                         Without(sound, {"exif:33434"}), "tag 36867 of the Exif directory left out: its tag came before"});
        // Patches the entry count at the head of the GPS directory. 400 entries would need 4800
        // bytes, far more than the block has, yet the three true ones are expected to be kept.
        cases.push_back({"count-past-the-entries" + order, patched16(base.directories[kExifGps].at, 400), 1, sound,
                         "end of the EXIF GPS directory left out: its entries run past"});
    }
    {
        // The number 43 in place of 42 marks BigTIFF, which has 8-byte offsets and so a different
        // layout from here on.
        MetadataBytes bigtiff = {'I', 'I', 43, 0, 8, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0};
        cases.push_back({"bigtiff", bigtiff, 0, {}, "BigTIFF"});
        // The number and the offset are sound; only the two letters fail to name a byte order.
        cases.push_back({"not-tiff", {'I', 'M', 42, 0, 8, 0, 0, 0}, 0, {}, "not a TIFF structure"});
        cases.push_back({"empty", {}, 0, {}, "cut short in its header"});
    }
    {
        // An Exif directory of 1200 entries: the first 1000 are kept.
        std::vector<ExifField> many;
        // Each is a short with the value 1, its bytes already little-endian to match the block
        // built below.
        for (uint16_t tag = 50000; tag < 51200; ++tag) many.push_back({tag, 3, 1, {1, 0}});
        ExifBuilt built = SoundExif(false, many);
        // The interop pointer is entry 1203 of the Exif directory, behind the 1000 that are kept,
        // so the interop directory is never reached.
        std::vector<std::string> tags = Without(SoundExifTags(), {"exif:40965", "interop:1"});
        // ExposureTime and DateTimeOriginal take two of the 1000 places, which leaves 998 for the
        // extras: tags 50000 to 50997.
        for (uint16_t tag = 50000; tag < 50998; ++tag) tags.push_back("exif:" + std::to_string(tag));
        cases.push_back({"exif-directory-of-1203-entries", built.bytes, 1, tags,
                         "end of the EXIF Exif directory left out: it has more than 1000 entries"});
    }
    return cases;
}

// --- PNG chunks and JPEG segments --------------------------------------------

inline MetadataBytes Deflated(const MetadataBytes& bytes)
{
    // compressBound gives the largest size the result can have. compress2 then puts the real size
    // into the same variable, and the buffer is cut to it.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    MetadataBytes out(size);
    compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9);
    out.resize(size);
    return out;
}

inline MetadataBytes Joined(std::initializer_list<MetadataBytes> parts)
{
    // Parts are joined with nothing between them, so each brings its own NUL where one is needed.
    // A part written as {0} is one byte of value 0, not an empty vector.
    MetadataBytes joined;
    for (const MetadataBytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// Adds no NUL, which suits the last part of a chunk: the chunk's length ends it.
inline MetadataBytes TextBytes(const std::string& text) { return MetadataBytes(text.begin(), text.end()); }
// Text and the NUL after it.
inline MetadataBytes Terminated(const std::string& text)
{
    MetadataBytes bytes = TextBytes(text);
    bytes.push_back(0);
    return bytes;
}

// A profile of `size` bytes (at least 132): the header gives its length and
// signature, a table of no tags follows, then bytes that count up.
inline MetadataBytes IccProfile(uint32_t size)
{
    MetadataBytes profile(size);
    // Filler for the whole profile first; the header fields are then written over it, so these
    // steps must stay in this order.
    for (uint32_t i = 0; i < size; ++i) profile[i] = static_cast<uint8_t>(i * 7 + 3);
    // The length is big-endian, as all numbers in a profile are: 300 becomes 00 00 01 2C.
    for (int i = 0; i < 4; ++i) profile[i] = static_cast<uint8_t>(size >> (24 - 8 * i));
    std::memcpy(&profile[4], "zqms", 4);
    // Clears the filler from all four version bytes before the first two are set.
    std::memset(&profile[8], 0, 4);
    profile[8] = 4;               // version 4.3
    profile[9] = 0x30;
    // Three fields of four letters each: a display profile, RGB data and XYZ as the connection
    // space. The spaces are part of the fields.
    std::memcpy(&profile[12], "mntrRGB XYZ ", 12);
    std::memcpy(&profile[36], "acsp", 4);
    // The tag count follows the 128-byte header. This write reaches byte 131, hence the least size
    // of 132.
    std::memset(&profile[128], 0, 4);  // no tags
    return profile;
}

// The data of a JPEG APP2 segment: "ICC_PROFILE", NUL, number, count, data.
inline MetadataBytes IccSegment(int number, int count, const MetadataBytes& data)
{
    // The number and the count take one byte each, so neither can go above 255. With the 12 bytes
    // of the name, 14 bytes stand before the data.
    return Joined({Terminated("ICC_PROFILE"), {static_cast<uint8_t>(number), static_cast<uint8_t>(count)}, data});
}

// A profile cut into `count` segments of about equal size.
inline std::vector<MetadataBytes> IccSegmentsOf(const MetadataBytes& profile, int count)
{
    std::vector<MetadataBytes> segments;
    // Rounded up, so that `count` shares cover the whole profile: 300 bytes in 7 segments give
    // shares of 43, six full ones and a last one of 42.
    const size_t share = (profile.size() + static_cast<size_t>(count) - 1) / static_cast<size_t>(count);
    for (int i = 0; i < count; ++i) {
        const size_t start = share * static_cast<size_t>(i);
        const size_t end = start + share < profile.size() ? start + share : profile.size();
        // Segment numbers start at 1, not 0.
        segments.push_back(IccSegment(i + 1, count, MetadataBytes(profile.begin() + static_cast<long>(start),
                                                                  profile.begin() + static_cast<long>(end))));
    }
    return segments;
}

// A PNG chunk's data by type, with what ReadPngTextChunk or ReadPngIccpChunk
// must make of it.
struct HostileChunk {
    std::string name;
    std::string type;  // tEXt, zTXt, iTXt, iCCP
    MetadataBytes data;
    // Stays empty for XMP and profile chunks even when they are sound: what is kept of those is
    // expected in `block`.
    std::string keyword;  // of the text kept; empty when none is
    std::string text;     // its UTF-8
    std::string note;     // a piece of the note; empty for none
    MetadataBytes block;  // the XMP packet or the profile kept; empty when none is
};

inline std::string XmpPacket()
{
    // The begin attribute holds the UTF-8 byte order mark. The closing xpacket line is what the
    // cut case loses, as it keeps just the first half.
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:format>image/png"
           "</dc:format></rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

inline std::vector<HostileChunk> HostileChunks()
{
    // The literal is split before the "e" because a hex escape takes every hex digit that follows,
    // and "\xDFe" would be read as one number.
    const std::string latin1 = "Gr\xFC\xDF" "e";  // Grüße in Latin-1
    // The same word in UTF-8, where FC becomes C3 BC and DF becomes C3 9F. Cases that start from
    // Latin-1 expect this as their text.
    const std::string utf8 = "Gr\xC3\xBC\xC3\x9F" "e";
    // One byte more than 32 MiB of the same letter, which deflates to a tiny part of that. It is
    // made once and shared by the zTXt, iTXt and iCCP cases.
    const MetadataBytes bomb = Deflated(MetadataBytes((size_t{32} << 20) + 1, 'a'));
    const MetadataBytes profile = IccProfile(300);
    const MetadataBytes lying_profile = [&] {
        MetadataBytes bytes = profile;
        // Byte 3 is the low byte of the length. 300 ends in 2C, and adding 4 gives 30 with no
        // carry, so the header claims 304 while the data stays at 300.
        bytes[3] = static_cast<uint8_t>(bytes[3] + 4);
        return bytes;
    }();
    const std::string xmp = XmpPacket();
    const MetadataBytes unsigned_profile = [&] {
        MetadataBytes bytes = profile;
        // Spoils the first letter of "acsp" and nothing else, so the length still agrees and the
        // signature is the one thing to object to.
        bytes[36] = 'X';
        return bytes;
    }();
    // After the keyword and its NUL, tEXt has plain text; zTXt and iCCP have a method byte and
    // deflated data; iTXt has a compression flag, a method, the language and the translated
    // keyword, each of these two ended by a NUL, and then the text. The damaged cases change one
    // of these pieces. Cases that give no block leave it empty, as it is the last field.
    return {
        {"text-latin1", "tEXt", Joined({Terminated("Title"), TextBytes(latin1)}), "Title", utf8, ""},
        {"text-empty", "tEXt", Terminated("Comment"), "Comment", "", ""},
        {"text-keyword-80", "tEXt", Joined({Terminated(std::string(80, 'k')), TextBytes("x")}), "", "",
         "keyword is longer than 79 characters"},
        {"text-keyword-empty", "tEXt", Joined({Terminated(""), TextBytes("x")}), "", "", "keyword is empty"},
        {"text-keyword-unended", "tEXt", TextBytes("Title"), "", "", "keyword does not end"},
        {"text-keyword-control", "tEXt", Joined({Terminated("Ti\ntle"), TextBytes("x")}), "", "",
         "character PNG does not allow"},
        {"text-with-a-nul", "tEXt", Joined({Terminated("Title"), Terminated("a"), TextBytes("b")}), "", "",
         "holds a NUL"},
        {"ztext", "zTXt", Joined({Terminated("Author"), {0}, Deflated(TextBytes(latin1))}), "Author", utf8, ""},
        {"ztext-method-1", "zTXt", Joined({Terminated("Author"), {1}, Deflated(TextBytes("x"))}), "", "",
         "compression method is not zlib's"},
        {"ztext-cut", "zTXt", Joined({Terminated("Author"), {0}, CutMetadata(Deflated(TextBytes(xmp)), 20)}), "", "",
         "compressed data is damaged"},
        {"ztext-bomb", "zTXt", Joined({Terminated("Bomb"), {0}, bomb}), "", "", "inflates past the limit"},
        {"itext", "iTXt", Joined({Terminated("Title"), {0, 0}, Terminated("de"), Terminated("Titel"), TextBytes(utf8)}),
         "Title", utf8, ""},
        {"itext-compressed", "iTXt",
         Joined({Terminated("Title"), {1, 0}, Terminated("en-GB"), Terminated(""), Deflated(TextBytes(utf8))}), "Title",
         utf8, ""},
        {"itext-flag-says-compressed", "iTXt",
         Joined({Terminated("Title"), {1, 0}, Terminated(""), Terminated(""), TextBytes(utf8)}), "", "",
         "compressed data is damaged"},
        {"itext-flag-says-plain", "iTXt",
         Joined({Terminated("Title"), {0, 0}, Terminated(""), Terminated(""), Deflated(TextBytes(utf8 + utf8))}), "", "",
         "not UTF-8"},
        {"itext-flag-2", "iTXt", Joined({Terminated("Title"), {2, 0}, Terminated(""), Terminated(""), TextBytes("x")}), "",
         "", "compression flag or method"},
        {"itext-latin1-text", "iTXt", Joined({Terminated("Title"), {0, 0}, Terminated(""), Terminated(""),
                                              TextBytes(latin1)}), "", "", "not UTF-8"},
        {"itext-cut-in-language", "iTXt", Joined({Terminated("Title"), {0, 0}, TextBytes("en")}), "", "",
         "cut short"},
        {"itext-bomb", "iTXt", Joined({Terminated("Bomb"), {1, 0}, Terminated(""), Terminated(""), bomb}), "", "",
         "inflates past the limit"},
        {"xmp", "iTXt", Joined({Terminated("XML:com.adobe.xmp"), {0, 0}, Terminated(""), Terminated(""), TextBytes(xmp)}),
         "", "", "", TextBytes(xmp)},
        {"xmp-compressed", "iTXt", Joined({Terminated("XML:com.adobe.xmp"), {1, 0}, Terminated(""), Terminated(""),
                                           Deflated(TextBytes(xmp))}), "", "", "", TextBytes(xmp)},
        {"xmp-cut", "iTXt", Joined({Terminated("XML:com.adobe.xmp"), {0, 0}, Terminated(""), Terminated(""),
                                    TextBytes(xmp.substr(0, xmp.size() / 2))}), "", "", "XMP packet left out: it is cut short"},
        {"iccp", "iCCP", Joined({Terminated("sRGB-like"), {0}, Deflated(profile)}), "", "", "", profile},
        {"iccp-length-lies", "iCCP", Joined({Terminated("sRGB-like"), {0}, Deflated(lying_profile)}), "", "",
         "its header gives 304 bytes, it has 300"},
        {"iccp-shorter-than-a-header", "iCCP",
         Joined({Terminated("p"), {0}, Deflated(MetadataBytes(profile.begin(), profile.begin() + 36))}), "", "",
         "shorter than a profile's 128-byte header"},
        {"iccp-no-signature", "iCCP", Joined({Terminated("p"), {0}, Deflated(unsigned_profile)}), "", "",
         "lacks a profile's signature"},
        {"iccp-bomb", "iCCP", Joined({Terminated("p"), {0}, bomb}), "", "", "inflates past the limit"},
        {"iccp-method-1", "iCCP", Joined({Terminated("p"), {1}, Deflated(profile)}), "", "", "not zlib's"},
    };
}

}  // namespace hostile

// EXIF is read into a tree of at most four directories (the first, Exif, GPS,
// Interoperability) whose entries are checked against the source's length
// one by one; their values stay in the source until the tree is laid out
// again, either as a standalone block (CollectExif) or as directories for a
// TIFF file being written (LayOutExifForTiff). Nothing of the source's
// layout survives but the bytes of each value, so no stale offset can.
#include "host/codecs/exif.h"

#include <cstdlib>
#include <cstring>

namespace {

// Real directories hold a few dozen entries; more is damage.
constexpr int kMaxDirectoryEntries = 1000;
constexpr size_t kEntryBytes = 12;
constexpr size_t kHeaderBytes = 8;

enum DirectoryKind { kFirstDirectory, kExifDirectory, kGpsDirectory, kInteropDirectory, kDirectoryKinds };
const char* const kDirectoryNames[kDirectoryKinds] = {"first", "Exif", "GPS", "Interoperability"};

enum TiffType : uint16_t {
    kTypeByte = 1, kTypeAscii, kTypeShort, kTypeLong, kTypeRational, kTypeSByte, kTypeUndefined,
    kTypeSShort, kTypeSLong, kTypeSRational, kTypeFloat, kTypeDouble, kTypeIfd,
};
// Bytes of one value of each type; 0 for a type TIFF does not define.
constexpr uint8_t kTypeBytes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
// Bytes of the numbers a value is made of, which change order with the file
// (a RATIONAL is two 4-byte numbers).
constexpr uint8_t kNumberBytes[] = {0, 1, 1, 2, 4, 4, 1, 1, 2, 4, 4, 4, 8, 4};

int TypeBytes(uint16_t type) { return type < sizeof kTypeBytes ? kTypeBytes[type] : 0; }

// The kinds of damage, each told in one note per block with how often it came.
enum Damage {
    kDirectoryOutside,
    kDirectoryLoop,
    kDirectoryCut,
    kDirectoryTooLong,
    kValueOutside,
    kCountTooLarge,
    kUnknownType,
    kWrongType,
    kPointerOutOfPlace,
    kTagTwice,
    kOverLimit,
    kDamageKinds,
};

struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t size;           // count × the type's bytes
    uint64_t source_at;      // where the value lies in the source when size > 4
    uint8_t inline_value[4]; // the value itself when size <= 4, in the source's order
    uint32_t out_at;         // where the value goes in the layout, when size > 4
};

struct Directory {
    int present;
    uint64_t source_offset;
    uint32_t out_at;
    int count;
    Entry entries[kMaxDirectoryEntries];
};

struct DamageSeen {
    int times;
    int directory;  // of the first
    uint16_t tag;   // of the first entry, for entry damage
};

struct ExifTree {
    const TiffBytes* source;
    int big_endian;
    Directory directories[kDirectoryKinds];
    DamageSeen damage[kDamageKinds];
    uint64_t bytes_planned;  // of a standalone layout, against the limit
    uint64_t limit;
    uint8_t table[kMaxDirectoryEntries * kEntryBytes];  // the directory being read
};

uint16_t Get16(const uint8_t* at, int big_endian)
{
    return static_cast<uint16_t>(big_endian ? at[0] << 8 | at[1] : at[1] << 8 | at[0]);
}

uint32_t Get32(const uint8_t* at, int big_endian)
{
    return big_endian ? uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3]
                      : uint32_t{at[3]} << 24 | uint32_t{at[2]} << 16 | uint32_t{at[1]} << 8 | at[0];
}

void Put16(uint8_t* at, uint16_t value, int big_endian)
{
    at[big_endian ? 0 : 1] = static_cast<uint8_t>(value >> 8);
    at[big_endian ? 1 : 0] = static_cast<uint8_t>(value);
}

void Put32(uint8_t* at, uint32_t value, int big_endian)
{
    for (int i = 0; i < 4; ++i) at[big_endian ? i : 3 - i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// Reads only what lies inside the source, whatever its read procedure checks.
int ReadSource(const TiffBytes& source, uint64_t offset, uint8_t* to, size_t size)
{
    if (offset > source.size || size > source.size - offset) return 0;
    return source.read(source.context, offset, to, size);
}

uint64_t EvenUp(uint64_t value) { return value + (value & 1); }

void Damaged(ExifTree* tree, Damage kind, int directory, uint16_t tag = 0)
{
    DamageSeen& seen = tree->damage[kind];
    if (seen.times++ == 0) {
        seen.directory = directory;
        seen.tag = tag;
    }
}

void NoteDamage(const ExifTree& tree, ImageMetadata* metadata)
{
    static const char* const kWhy[kDamageKinds] = {
        "it lies outside the block",
        "it points back to a directory read before",
        "its entries run past the block's end",
        "it has more than 1000 entries",
        "its value lies outside the block",
        "its count asks for more bytes than the block has",
        "its type is not one TIFF defines",
        "its type is not one its tag takes",
        "it points to a directory where none belongs",
        "its tag came before in the directory",
        "it would pass the limit of the metadata bytes",
    };
    if (!metadata) return;
    for (int kind = 0; kind < kDamageKinds; ++kind) {
        const DamageSeen& seen = tree.damage[kind];
        if (seen.times == 0) continue;
        const char* directory = kDirectoryNames[seen.directory];
        if (kind == kDirectoryOutside || kind == kDirectoryLoop)
            NoteLeftOut(metadata, "the EXIF %s directory left out: %s", directory, kWhy[kind]);
        else if (kind == kDirectoryCut || kind == kDirectoryTooLong)
            NoteLeftOut(metadata, "the end of the EXIF %s directory left out: %s", directory, kWhy[kind]);
        else if (seen.times == 1)
            NoteLeftOut(metadata, "the EXIF tag %u of the %s directory left out: %s", seen.tag, directory,
                        kWhy[kind]);
        else
            NoteLeftOut(metadata, "%d EXIF tags left out (the first: tag %u of the %s directory): %s", seen.times,
                        seen.tag, directory, kWhy[kind]);
    }
}

// The tags the first directory keeps: what describes the picture, not how
// its pixels are stored, and the two pointers.
int IsDescriptiveTag(uint16_t tag)
{
    switch (tag) {
    case kTagImageDescription: case kTagMake: case kTagModel: case kTagOrientation: case kTagSoftware:
    case kTagDateTime: case kTagArtist: case kTagCopyright: case kTagExifIfd: case kTagGpsIfd: return 1;
    default: return 0;
    }
}

int IsPointerTag(uint16_t tag) { return tag == kTagExifIfd || tag == kTagGpsIfd || tag == kTagInteroperabilityIfd; }

// The directory a pointer tag names from directory `from`; kDirectoryKinds
// when the tag points to none from there.
int PointedDirectory(int from, uint16_t tag)
{
    if (from == kFirstDirectory && tag == kTagExifIfd) return kExifDirectory;
    if (from == kFirstDirectory && tag == kTagGpsIfd) return kGpsDirectory;
    if (from == kExifDirectory && tag == kTagInteroperabilityIfd) return kInteropDirectory;
    return kDirectoryKinds;
}

// Whether the tags the layout reads itself have the type they need.
int TypeFits(const Entry& entry)
{
    if (IsPointerTag(entry.tag)) return (entry.type == kTypeLong || entry.type == kTypeIfd) && entry.count == 1;
    if (entry.tag == kTagOrientation) return entry.type == kTypeShort && entry.count == 1;
    return entry.type == kTypeAscii;
}

// Checks one entry of a directory's table; 1 when it is kept.
int ReadEntry(ExifTree* tree, int directory, const uint8_t* at, Entry* entry)
{
    const int big = tree->big_endian;
    memset(entry, 0, sizeof *entry);
    entry->tag = Get16(at, big);
    entry->type = Get16(at + 2, big);
    entry->count = Get32(at + 4, big);
    if (directory == kFirstDirectory && !IsDescriptiveTag(entry->tag)) return 0;
    const int type_bytes = TypeBytes(entry->type);
    if (type_bytes == 0) {
        Damaged(tree, kUnknownType, directory, entry->tag);
        return 0;
    }
    const int pointer = PointedDirectory(directory, entry->tag) != kDirectoryKinds;
    if (!pointer && (IsPointerTag(entry->tag) || entry->type == kTypeIfd)) {
        Damaged(tree, kPointerOutOfPlace, directory, entry->tag);
        return 0;
    }
    if ((directory == kFirstDirectory || pointer) && !TypeFits(*entry)) {
        Damaged(tree, kWrongType, directory, entry->tag);
        return 0;
    }
    // At most 2^32 × 8 bytes: no overflow in 64 bits.
    const uint64_t size = uint64_t{entry->count} * static_cast<uint64_t>(type_bytes);
    if (size > tree->source->size) {
        Damaged(tree, kCountTooLarge, directory, entry->tag);
        return 0;
    }
    entry->size = static_cast<uint32_t>(size);
    if (size <= 4) {
        memcpy(entry->inline_value, at + 8, 4);
        memset(entry->inline_value + size, 0, static_cast<size_t>(4 - size));
    } else {
        entry->source_at = Get32(at + 8, big);
        if (entry->source_at > tree->source->size || size > tree->source->size - entry->source_at) {
            Damaged(tree, kValueOutside, directory, entry->tag);
            return 0;
        }
    }
    // The entry and its value in a standalone layout.
    const uint64_t planned = kEntryBytes + (size > 4 ? EvenUp(size) : 0);
    if (tree->bytes_planned + planned > tree->limit) {
        Damaged(tree, kOverLimit, directory, entry->tag);
        return 0;
    }
    tree->bytes_planned += planned;
    return 1;
}

// Orders the entries by tag, as TIFF asks, and leaves out a tag given twice
// (the first is kept).
void SortEntries(ExifTree* tree, int kind)
{
    Directory& directory = tree->directories[kind];
    for (int i = 1; i < directory.count; ++i) {
        Entry moved = directory.entries[i];
        int j = i;
        for (; j > 0 && directory.entries[j - 1].tag > moved.tag; --j) directory.entries[j] = directory.entries[j - 1];
        directory.entries[j] = moved;
    }
    int kept = 0;
    for (int i = 0; i < directory.count; ++i) {
        if (kept > 0 && directory.entries[kept - 1].tag == directory.entries[i].tag) {
            Damaged(tree, kTagTwice, kind, directory.entries[i].tag);
            tree->bytes_planned -= kEntryBytes + (directory.entries[i].size > 4 ? EvenUp(directory.entries[i].size) : 0);
            continue;
        }
        directory.entries[kept++] = directory.entries[i];
    }
    directory.count = kept;
}

int SeenBefore(const ExifTree& tree, uint64_t offset)
{
    for (const Directory& directory : tree.directories)
        if (directory.present && directory.source_offset == offset) return 1;
    return 0;
}

// Reads the directory at offset into tree->directories[kind]; 1 when it was
// there (damaged entries are left out of it).
int ReadDirectory(ExifTree* tree, int kind, uint64_t offset)
{
    const TiffBytes& source = *tree->source;
    uint8_t count_bytes[2];
    if (SeenBefore(*tree, offset)) {
        Damaged(tree, kDirectoryLoop, kind);
        return 0;
    }
    if (offset < kHeaderBytes || !ReadSource(source, offset, count_bytes, 2)) {
        Damaged(tree, kDirectoryOutside, kind);
        return 0;
    }
    const uint64_t listed = Get16(count_bytes, tree->big_endian);
    const uint64_t fit = (source.size - offset - 2) / kEntryBytes;
    uint64_t entries = listed;
    if (entries > kMaxDirectoryEntries) {
        entries = kMaxDirectoryEntries;
        Damaged(tree, kDirectoryTooLong, kind);
    }
    if (entries > fit) {
        entries = fit;
        Damaged(tree, kDirectoryCut, kind);
    }
    if (entries && !ReadSource(source, offset + 2, tree->table, static_cast<size_t>(entries) * kEntryBytes)) {
        Damaged(tree, kDirectoryOutside, kind);
        return 0;
    }
    Directory& directory = tree->directories[kind];
    directory.present = 1;
    directory.source_offset = offset;
    directory.count = 0;
    for (uint64_t i = 0; i < entries; ++i)
        if (ReadEntry(tree, kind, tree->table + i * kEntryBytes, &directory.entries[directory.count]))
            ++directory.count;
    SortEntries(tree, kind);
    return 1;
}

Entry* FindEntry(Directory& directory, uint16_t tag)
{
    for (int i = 0; i < directory.count; ++i)
        if (directory.entries[i].tag == tag) return &directory.entries[i];
    return nullptr;
}

void DropEntry(ExifTree* tree, int kind, uint16_t tag)
{
    Directory& directory = tree->directories[kind];
    for (int i = 0; i < directory.count; ++i) {
        if (directory.entries[i].tag != tag) continue;
        tree->bytes_planned -= kEntryBytes;
        memmove(&directory.entries[i], &directory.entries[i + 1], sizeof(Entry) * static_cast<size_t>(directory.count - i - 1));
        --directory.count;
        return;
    }
}

// Follows the pointer `tag` of directory `from`; the pointer stays only when
// the directory it names was read and kept something.
void FollowPointer(ExifTree* tree, int from, uint16_t tag)
{
    Entry* pointer = FindEntry(tree->directories[from], tag);
    if (!pointer) return;
    const int kind = PointedDirectory(from, tag);
    const uint32_t offset = Get32(pointer->inline_value, tree->big_endian);
    if (offset == 0 || !ReadDirectory(tree, kind, offset)) {
        DropEntry(tree, from, tag);
        return;
    }
    if (kind == kExifDirectory) FollowPointer(tree, kExifDirectory, kTagInteroperabilityIfd);
    Directory& directory = tree->directories[kind];
    if (directory.count == 0) {
        directory.present = 0;
        DropEntry(tree, from, tag);
    } else {
        tree->bytes_planned += 6;  // the directory's count and next pointer
    }
}

// Reads the structure's header and its directories into tree. 0 when it is
// not a TIFF structure (with a note) or holds no directory at all.
int ReadExifTree(const TiffBytes& source, uint64_t limit, ExifTree* tree, ImageMetadata* notes)
{
    uint8_t header[kHeaderBytes];
    tree->source = &source;
    tree->limit = limit;
    if (!ReadSource(source, 0, header, sizeof header)) {
        if (notes) NoteLeftOut(notes, "the EXIF left out: its block is cut short in its header");
        return 0;
    }
    if (memcmp(header, "II", 2) != 0 && memcmp(header, "MM", 2) != 0) {
        if (notes) NoteLeftOut(notes, "the EXIF left out: its block is not a TIFF structure");
        return 0;
    }
    tree->big_endian = header[0] == 'M';
    const uint16_t version = Get16(header + 2, tree->big_endian);
    if (version == 43) {
        if (notes) NoteLeftOut(notes, "the EXIF of a BigTIFF file left out: BigTIFF's directories are not read");
        return 0;
    }
    if (version != 42) {
        if (notes) NoteLeftOut(notes, "the EXIF left out: its block is not a TIFF structure");
        return 0;
    }
    tree->bytes_planned = kHeaderBytes + 6;
    if (!ReadDirectory(tree, kFirstDirectory, Get32(header + 4, tree->big_endian))) {
        NoteDamage(*tree, notes);
        return 0;
    }
    FollowPointer(tree, kFirstDirectory, kTagExifIfd);
    FollowPointer(tree, kFirstDirectory, kTagGpsIfd);
    NoteDamage(*tree, notes);
    return 1;
}

ExifTree* NewExifTree()
{
    return static_cast<ExifTree*>(calloc(1, sizeof(ExifTree)));
}

// Where each directory and each value longer than 4 bytes goes, from `at`
// on, in the order given; every piece starts on an even offset. Gives the
// end.
uint64_t PlanLayout(ExifTree* tree, const int* order, int kinds, uint64_t at)
{
    for (int k = 0; k < kinds; ++k) {
        Directory& directory = tree->directories[order[k]];
        if (!directory.present) continue;
        at = EvenUp(at);
        directory.out_at = static_cast<uint32_t>(at);
        at += 2 + kEntryBytes * static_cast<uint64_t>(directory.count) + 4;
        for (int i = 0; i < directory.count; ++i) {
            Entry& entry = directory.entries[i];
            if (entry.size <= 4) continue;
            at = EvenUp(at);
            entry.out_at = static_cast<uint32_t>(at);
            at += entry.size;
        }
    }
    return at;
}

// Turns the numbers of a value from one byte order into the other.
void SwapValue(uint8_t* value, const Entry& entry)
{
    const int bytes = kNumberBytes[entry.type];
    for (uint32_t at = 0; bytes > 1 && at + bytes <= entry.size; at += static_cast<uint32_t>(bytes))
        for (int i = 0; i < bytes / 2; ++i) {
            uint8_t kept = value[at + i];
            value[at + i] = value[at + bytes - 1 - i];
            value[at + bytes - 1 - i] = kept;
        }
}

// Writes the planned directories into out, whose byte 0 lies at offset
// `base` of the layout; 0 when a value could not be read.
int WriteLayout(const ExifTree& tree, const int* order, int kinds, uint8_t* out, uint64_t base, int big_endian)
{
    const int swap = big_endian != tree.big_endian;
    for (int k = 0; k < kinds; ++k) {
        const Directory& directory = tree.directories[order[k]];
        if (!directory.present) continue;
        uint8_t* table = out + (directory.out_at - base);
        Put16(table, static_cast<uint16_t>(directory.count), big_endian);
        for (int i = 0; i < directory.count; ++i) {
            const Entry& entry = directory.entries[i];
            uint8_t* at = table + 2 + kEntryBytes * static_cast<size_t>(i);
            Put16(at, entry.tag, big_endian);
            Put16(at + 2, entry.type, big_endian);
            Put32(at + 4, entry.count, big_endian);
            const int pointed = PointedDirectory(order[k], entry.tag);
            if (pointed != kDirectoryKinds) {
                Put32(at + 8, tree.directories[pointed].out_at, big_endian);
                continue;
            }
            uint8_t* value = at + 8;
            if (entry.size <= 4) memcpy(value, entry.inline_value, 4);
            else {
                Put32(at + 8, entry.out_at, big_endian);
                value = out + (entry.out_at - base);
                if (!ReadSource(*tree.source, entry.source_at, value, entry.size)) return 0;
            }
            if (swap) SwapValue(value, entry);
        }
        Put32(table + 2 + kEntryBytes * static_cast<size_t>(directory.count), 0, big_endian);
    }
    return 1;
}

int ReadBlock(void* context, uint64_t offset, uint8_t* to, size_t size)
{
    const MetadataBlock& block = *static_cast<const MetadataBlock*>(context);
    if (!block.bytes || offset > block.size || size > block.size - offset) return 0;
    memcpy(to, block.bytes + offset, size);
    return 1;
}

// The entry of tag 274 in the first directory of a block, or null.
uint8_t* OrientationEntry(const MetadataBlock& exif, int* big_endian)
{
    if (!exif.bytes || exif.size < kHeaderBytes) return nullptr;
    if (memcmp(exif.bytes, "II*\0", 4) != 0 && memcmp(exif.bytes, "MM\0*", 4) != 0) return nullptr;
    const int big = exif.bytes[0] == 'M';
    const uint64_t offset = Get32(exif.bytes + 4, big);
    if (offset < kHeaderBytes || offset > exif.size - 2) return nullptr;
    const uint64_t count = Get16(exif.bytes + offset, big);
    for (uint64_t i = 0; i < count && offset + 2 + (i + 1) * kEntryBytes <= exif.size; ++i) {
        uint8_t* entry = exif.bytes + offset + 2 + i * kEntryBytes;
        if (Get16(entry, big) != kTagOrientation) continue;
        if (Get16(entry + 2, big) != kTypeShort || Get32(entry + 4, big) != 1) return nullptr;
        *big_endian = big;
        return entry;
    }
    return nullptr;
}

}  // namespace

TiffBytes TiffBytesOfBlock(const MetadataBlock& block)
{
    return {ReadBlock, const_cast<MetadataBlock*>(&block), block.bytes ? block.size : 0};
}

int CollectExif(const TiffBytes& source, ImageMetadata* metadata)
{
    ExifTree* tree = NewExifTree();
    if (!tree) {
        NoteLeftOut(metadata, "the EXIF left out: not enough memory");
        return 0;
    }
    // The block replaces the one the record holds.
    const size_t held = metadata->bytes_held - metadata->exif.size;
    const uint64_t limit = held < kMetadataLimitBytes ? kMetadataLimitBytes - held : 0;
    int kept = 0;
    if (ReadExifTree(source, limit, tree, metadata) && tree->directories[kFirstDirectory].count > 0) {
        static const int kOrder[] = {kFirstDirectory, kExifDirectory, kInteropDirectory, kGpsDirectory};
        // Within the limit, so a size_t.
        const uint64_t size = PlanLayout(tree, kOrder, kDirectoryKinds, kHeaderBytes);
        uint8_t* block = size <= limit ? static_cast<uint8_t*>(calloc(1, static_cast<size_t>(size))) : nullptr;
        if (size > limit) {
            NoteLeftOut(metadata, "the EXIF left out: it would pass the limit of the metadata bytes");
        } else if (!block) {
            NoteLeftOut(metadata, "the EXIF left out: not enough memory");
        } else {
            memcpy(block, tree->big_endian ? "MM\0*" : "II*\0", 4);
            Put32(block + 4, kHeaderBytes, tree->big_endian);
            if (!WriteLayout(*tree, kOrder, kDirectoryKinds, block, 0, tree->big_endian))
                NoteLeftOut(metadata, "the EXIF left out: its values could not be read");
            else
                kept = KeepMetadataBlock(metadata, &metadata->exif, block, static_cast<size_t>(size), "the EXIF");
            free(block);
        }
    }
    free(tree);
    return kept;
}

int ExifOrientation(const MetadataBlock& exif)
{
    int big = 0;
    const uint8_t* entry = OrientationEntry(exif, &big);
    const uint16_t orientation = entry ? Get16(entry + 8, big) : 0;
    return orientation >= 1 && orientation <= 8 ? orientation : 0;
}

int SetExifOrientation(MetadataBlock* exif, int orientation)
{
    int big = 0;
    uint8_t* entry = OrientationEntry(*exif, &big);
    if (!entry || orientation < 1 || orientation > 8) return 0;
    Put16(entry + 8, static_cast<uint16_t>(orientation), big);
    return 1;
}

void FreeExifForTiff(ExifForTiff* out)
{
    free(out->block);
    free(out->text_storage);
    memset(out, 0, sizeof *out);
}

// The first directory's texts into out, each up to its first NUL.
static int CopyExifTexts(const ExifTree& tree, ExifForTiff* out)
{
    const Directory& first = tree.directories[kFirstDirectory];
    size_t storage = 0;
    for (int i = 0; i < first.count; ++i)
        if (first.entries[i].type == kTypeAscii) storage += first.entries[i].size + 1;
    out->text_storage = static_cast<uint8_t*>(malloc(storage ? storage : 1));
    if (!out->text_storage) return 0;
    uint8_t* at = out->text_storage;
    for (int i = 0; i < first.count; ++i) {
        const Entry& entry = first.entries[i];
        if (entry.type != kTypeAscii) continue;
        if (entry.size <= 4) memcpy(at, entry.inline_value, entry.size);
        else if (!ReadSource(*tree.source, entry.source_at, at, entry.size)) return 0;
        at[entry.size] = 0;
        const size_t length = strlen(reinterpret_cast<char*>(at));
        if (length == 0) continue;
        if (out->text_count == static_cast<int>(sizeof out->texts / sizeof out->texts[0])) break;
        out->texts[out->text_count++] = {entry.tag, reinterpret_cast<char*>(at)};
        at += length + 1;
    }
    return 1;
}

int LayOutExifForTiff(const MetadataBlock& exif, uint64_t base, int big_endian, ExifForTiff* out,
                      ImageMetadata* notes)
{
    memset(out, 0, sizeof *out);
    if (!exif.bytes) return 1;
    ExifTree* tree = NewExifTree();
    if (!tree) {
        if (notes) NoteLeftOut(notes, "the EXIF left out: not enough memory");
        return 0;
    }
    const TiffBytes source = TiffBytesOfBlock(exif);
    int laid_out = 0;
    if (!ReadExifTree(source, kMetadataLimitBytes, tree, notes)) {
        free(tree);
        return 0;
    }
    static const int kOrder[] = {kExifDirectory, kInteropDirectory, kGpsDirectory};
    const int kinds = 3;
    // Each directory starts on an even offset of the file.
    const uint64_t start = EvenUp(base);
    const uint64_t end = PlanLayout(tree, kOrder, kinds, start);
    // The first directory's orientation is a SHORT (ReadEntry saw to it).
    if (const Entry* orientation = FindEntry(tree->directories[kFirstDirectory], kTagOrientation)) {
        const uint16_t number = Get16(orientation->inline_value, tree->big_endian);
        out->orientation = number >= 1 && number <= 8 ? number : 0;
    }
    if (start < base || end > UINT32_MAX) {
        if (notes) NoteLeftOut(notes, "the EXIF directories left out: the TIFF file is too large for their offsets");
    } else if (!CopyExifTexts(*tree, out)) {
        if (notes) NoteLeftOut(notes, "the EXIF left out: not enough memory");
    } else if (end == start) {
        laid_out = 1;
    } else {
        out->size = static_cast<size_t>(end - base);
        out->block = static_cast<uint8_t*>(calloc(1, out->size));
        if (!out->block) {
            if (notes) NoteLeftOut(notes, "the EXIF directories left out: not enough memory");
        } else if (WriteLayout(*tree, kOrder, kinds, out->block, base, big_endian)) {
            out->exif_offset = tree->directories[kExifDirectory].present ? tree->directories[kExifDirectory].out_at : 0;
            out->gps_offset = tree->directories[kGpsDirectory].present ? tree->directories[kGpsDirectory].out_at : 0;
            laid_out = 1;
        }
    }
    if (!laid_out) FreeExifForTiff(out);
    free(tree);
    return laid_out;
}

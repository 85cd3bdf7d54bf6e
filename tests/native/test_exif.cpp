// EXIF against exiftool: blocks exiftool and ImageMagick wrote (JPEG, PNG,
// TIFF, both byte orders) collected, put into a new file and read back by
// exiftool tag for tag; the orientation; the directories laid out for a
// TIFF file that libtiff writes; and the hostile blocks of
// fuzz/hostile_metadata.h, each with what must become of it.
#include "fuzz/hostile_metadata.h"
#include "host/codecs/exif.h"
#include "support/fixtures.h"
#include "support/held_metadata.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const std::string kFiles = ZQ_METADATA_FILES "/";

uint32_t BigEndian16(const uint8_t* at) { return uint32_t{at[0]} << 8 | at[1]; }

// The EXIF block of a JPEG's APP1 or a PNG's eXIf chunk.
Bytes ExifOfFile(const Bytes& file)
{
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() > 8 && memcmp(file.data(), kPng, 8) == 0) {
        for (size_t at = 8; at + 12 <= file.size();) {
            const size_t length = BigEndian16(&file[at]) << 16 | BigEndian16(&file[at + 2]);
            if (memcmp(&file[at + 4], "eXIf", 4) == 0) return Bytes(&file[at + 8], &file[at + 8] + length);
            at += 12 + length;
        }
        return {};
    }
    for (size_t at = 2; at + 4 <= file.size() && file[at] == 0xFF && file[at + 1] != 0xDA;) {
        const size_t length = BigEndian16(&file[at + 2]);
        if (file[at + 1] == 0xE1 && length >= 8 && memcmp(&file[at + 4], "Exif\0\0", 6) == 0)
            return Bytes(&file[at + 10], &file[at + 2] + length);
        at += 2 + length;
    }
    return {};
}

// A JPEG of plain.jpg's picture with the block as its EXIF.
std::string WriteJpegWithExif(const std::string& name, const Bytes& exif)
{
    const Bytes plain = ReadFileBytes(kFiles + "plain.jpg");
    const size_t length = exif.size() + 8;
    EXPECT_LE(length, 65535u);
    Bytes file = {0xFF, 0xD8, 0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length),
                  'E', 'x', 'i', 'f', 0, 0};
    file.insert(file.end(), exif.begin(), exif.end());
    file.insert(file.end(), plain.begin() + 2, plain.end());
    const std::string path = MakeScratchDir("exif") + name;
    WriteFileBytes(path, file);
    return path;
}

std::vector<std::string> CommandLines(const std::string& command)
{
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return lines;
    char line[4096];
    while (fgets(line, sizeof line, pipe)) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        lines.push_back(text);
    }
    EXPECT_EQ(0, pclose(pipe)) << command;
    return lines;
}

// exiftool's reading of a file's EXIF, one "-Group:Tag=value" a line, those
// the codec layer keeps: the first directory's descriptive tags, and every
// tag of the Exif, GPS and Interoperability directories. Sorted.
std::vector<std::string> KeptExifTags(const std::string& path)
{
    static const char* const kDescriptive[] = {"ImageDescription", "Make",   "Model",    "Orientation",
                                               "Software",         "ModifyDate", "Artist", "Copyright"};
    std::vector<std::string> kept;
    for (const std::string& line : CommandLines(std::string(ZQ_EXIFTOOL) + " -args -G1 -n -a -EXIF:all '" + path + "'")) {
        bool keep = line.rfind("-ExifIFD:", 0) == 0 || line.rfind("-GPS:", 0) == 0 || line.rfind("-InteropIFD:", 0) == 0;
        for (const char* tag : kDescriptive) keep = keep || line.rfind(std::string("-IFD0:") + tag + "=", 0) == 0;
        if (keep) kept.push_back(line);
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

std::string ExifByteOrder(const std::string& path)
{
    std::vector<std::string> lines = CommandLines(std::string(ZQ_EXIFTOOL) + " -s3 -n -ExifByteOrder '" + path + "'");
    return lines.empty() ? "" : lines[0];
}

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The tags every tagged file carries, as exiftool prints them.
void ExpectTheTaggedValues(const std::vector<std::string>& tags, const std::string& what)
{
    for (const char* line : {"-IFD0:Make=Canon", "-IFD0:Model=EOS 5D", "-IFD0:Orientation=6",
                             "-IFD0:Copyright=(c) Someone", "-IFD0:Artist=A. Person", "-IFD0:ModifyDate=2024:05:06 07:08:10",
                             "-ExifIFD:DateTimeOriginal=2024:05:06 07:08:09", "-ExifIFD:ExposureTime=0.004",
                             "-ExifIFD:ISO=200", "-ExifIFD:UserComment=hello", "-InteropIFD:InteropIndex=R98",
                             "-GPS:GPSLatitude=48.5", "-GPS:GPSLongitude=11.25", "-GPS:GPSAltitude=520.5",
                             "-GPS:GPSDateStamp=2024:05:06"})
        EXPECT_TRUE(Has(tags, line)) << what << ": " << line;
}

// --- A reader of the blocks the codec layer makes, for the checks ------------

struct ExifReading {
    bool big = false;
    std::vector<std::string> tags;  // "directory:tag"
};

uint32_t Read(const Bytes& bytes, size_t at, int size, bool big)
{
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) value |= uint32_t{bytes.at(at + i)} << (8 * (big ? size - 1 - i : i));
    return value;
}

void ReadTags(const Bytes& bytes, bool big, uint32_t at, const std::string& name, ExifReading* reading)
{
    const uint32_t count = Read(bytes, at, 2, big);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = at + 2 + 12 * i;
        const uint32_t tag = Read(bytes, entry, 2, big);
        reading->tags.push_back(name + ":" + std::to_string(tag));
        const uint32_t pointed = Read(bytes, entry + 8, 4, big);
        if (name == "first" && tag == kTagExifIfd) ReadTags(bytes, big, pointed, "exif", reading);
        if (name == "first" && tag == kTagGpsIfd) ReadTags(bytes, big, pointed, "gps", reading);
        if (name == "exif" && tag == kTagInteroperabilityIfd) ReadTags(bytes, big, pointed, "interop", reading);
    }
}

ExifReading ReadExifTags(const Bytes& bytes)
{
    ExifReading reading;
    reading.big = bytes.at(0) == 'M';
    ReadTags(bytes, reading.big, Read(bytes, 4, 4, reading.big), "first", &reading);
    std::sort(reading.tags.begin(), reading.tags.end());
    return reading;
}

// A block CollectExif made is a sound block: collected again it comes out
// the same, without a note.
void ExpectCollectedAgainTheSame(const Bytes& exif, const std::string& what)
{
    MetadataBlock block = {const_cast<uint8_t*>(exif.data()), exif.size()};
    Metadata again;
    ASSERT_EQ(1, CollectExif(TiffBytesOfBlock(block), &again.record)) << what;
    EXPECT_TRUE(again.Exif() == exif) << what;
    EXPECT_EQ("", again.Notes()) << what;
}

}  // namespace

// Each block exiftool or ImageMagick wrote, collected and put into a new
// JPEG: exiftool reads every tag the layer keeps back as it read it from the
// source, in the source's byte order; the image's own tags and the thumbnail
// are gone.
TEST(Exif, BlocksOfOtherToolsComeBackTagForTag)
{
    for (const char* name : {"tagged-mm.jpg", "tagged-ii.jpg", "tagged-ii.png", "tagged-magick.png"}) {
        const Bytes source = ExifOfFile(ReadFileBytes(kFiles + name));
        ASSERT_FALSE(source.empty()) << name;
        MetadataBlock block = {const_cast<uint8_t*>(source.data()), source.size()};
        Metadata metadata;
        ASSERT_EQ(1, CollectExif(TiffBytesOfBlock(block), &metadata.record)) << name;
        EXPECT_EQ("", metadata.Notes()) << name;
        EXPECT_EQ(metadata.record.exif.size, metadata.record.bytes_held) << name;

        const std::string written = WriteJpegWithExif(std::string("again-") + name + ".jpg", metadata.Exif());
        const std::vector<std::string> tags = KeptExifTags(written);
        EXPECT_EQ(KeptExifTags(kFiles + name), tags) << name;
        ExpectTheTaggedValues(tags, name);
        EXPECT_EQ(ExifByteOrder(kFiles + name), ExifByteOrder(written)) << name;
        EXPECT_TRUE(CommandLines(std::string(ZQ_EXIFTOOL) + " -s3 -IFD1:all '" + written + "'").empty()) << name;
        EXPECT_TRUE(CommandLines(std::string(ZQ_EXIFTOOL) + " -s3 -IFD0:XResolution '" + written + "'").empty()) << name;
        ExpectCollectedAgainTheSame(metadata.Exif(), name);
    }
}

// A TIFF file is read as its own EXIF: the first directory's descriptive
// tags among the image's, and its Exif, GPS and Interoperability directories.
TEST(Exif, TiffFileIsCollectedFromItsOwnDirectories)
{
    const Bytes file = ReadFileBytes(kFiles + "tagged-mm.tif");
    MetadataBlock whole = {const_cast<uint8_t*>(file.data()), file.size()};
    Metadata metadata;
    ASSERT_EQ(1, CollectExif(TiffBytesOfBlock(whole), &metadata.record));
    EXPECT_EQ("", metadata.Notes());
    const std::string written = WriteJpegWithExif("from-tiff.jpg", metadata.Exif());
    const std::vector<std::string> tags = KeptExifTags(written);
    EXPECT_EQ(KeptExifTags(kFiles + "tagged-mm.tif"), tags);
    ExpectTheTaggedValues(tags, "tagged-mm.tif");
    EXPECT_EQ("MM", ExifByteOrder(written));
    const ExifReading reading = ReadExifTags(metadata.Exif());
    EXPECT_FALSE(Has(reading.tags, "first:256")) << "the image width is the file's own";
    EXPECT_FALSE(Has(reading.tags, "first:273")) << "so are its strips";

    const Bytes bigtiff = ReadFileBytes(kFiles + "bigtiff.tif");
    MetadataBlock big = {const_cast<uint8_t*>(bigtiff.data()), bigtiff.size()};
    Metadata refused;
    EXPECT_EQ(0, CollectExif(TiffBytesOfBlock(big), &refused.record));
    EXPECT_NE(std::string::npos, refused.Notes().find("BigTIFF")) << refused.Notes();
    EXPECT_EQ(nullptr, refused.record.exif.bytes);
}

// The orientation is read and set in both byte orders; exiftool sees the new one.
TEST(Exif, OrientationIsReadAndSet)
{
    for (const char* name : {"tagged-mm.jpg", "tagged-ii.jpg"}) {
        const Bytes source = ExifOfFile(ReadFileBytes(kFiles + name));
        MetadataBlock block = {const_cast<uint8_t*>(source.data()), source.size()};
        Metadata metadata;
        ASSERT_EQ(1, CollectExif(TiffBytesOfBlock(block), &metadata.record)) << name;
        EXPECT_EQ(6, ExifOrientation(metadata.record.exif)) << name;
        EXPECT_EQ(0, SetExifOrientation(&metadata.record.exif, 9)) << name;
        EXPECT_EQ(0, SetExifOrientation(&metadata.record.exif, 0)) << name;
        ASSERT_EQ(1, SetExifOrientation(&metadata.record.exif, 3)) << name;
        EXPECT_EQ(3, ExifOrientation(metadata.record.exif)) << name;
        const std::string written = WriteJpegWithExif(std::string("turned-") + name, metadata.Exif());
        EXPECT_TRUE(Has(KeptExifTags(written), "-IFD0:Orientation=3")) << name;
    }
    // Without the tag, or without a TIFF structure, there is none to read or set.
    hostile::ExifBuilt built = hostile::BuildExif(false, {{hostile::AsciiField(271, "Canon")}, {}, {}, {}});
    MetadataBlock no_tag = {built.bytes.data(), built.bytes.size()};
    EXPECT_EQ(0, ExifOrientation(no_tag));
    EXPECT_EQ(0, SetExifOrientation(&no_tag, 1));
    uint8_t junk[12] = {'M', 'M', 0, 42, 0xFF, 0xFF, 0xFF, 0xF0};
    MetadataBlock not_tiff = {junk, sizeof junk};
    EXPECT_EQ(0, ExifOrientation(not_tiff));
    EXPECT_EQ(0, ExifOrientation(MetadataBlock{nullptr, 0}));
}

namespace {

// Writes a 4 × 2 TIFF with libtiff in the byte order asked for, with the
// EXIF laid out at the end of the picture's strip, its texts and
// orientation set on the file's directory, as the TIFF writer does.
std::string WriteTiffWithExif(const std::string& name, const MetadataBlock& exif, bool big, ExifForTiff* laid_out)
{
    const std::string path = MakeScratchDir("exif-tiff") + name;
    TIFF* tiff = TIFFOpen(path.c_str(), big ? "wb" : "wl");
    if (!tiff) return "";
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 4u);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2u);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2u);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // libtiff takes the orientation before the first strip only.
    if (const int orientation = ExifOrientation(exif))
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, static_cast<uint16_t>(orientation));
    uint8_t pixels[24] = {};
    TIFFWriteEncodedStrip(tiff, 0, pixels, sizeof pixels);
    // The file so far ends with the strip; the directories go after it, and
    // libtiff puts its own directory after them.
    const int descriptor = TIFFFileno(tiff);
    const off_t end = lseek(descriptor, 0, SEEK_END);
    Metadata notes;
    EXPECT_EQ(1, LayOutExifForTiff(exif, static_cast<uint64_t>(end), big, laid_out, &notes.record)) << name;
    EXPECT_EQ("", notes.Notes()) << name;
    if (laid_out->block)
        EXPECT_EQ(static_cast<ssize_t>(laid_out->size), pwrite(descriptor, laid_out->block, laid_out->size, end));
    if (laid_out->exif_offset) TIFFSetField(tiff, TIFFTAG_EXIFIFD, laid_out->exif_offset);
    if (laid_out->gps_offset) TIFFSetField(tiff, TIFFTAG_GPSIFD, laid_out->gps_offset);
    for (int i = 0; i < laid_out->text_count; ++i) TIFFSetField(tiff, laid_out->texts[i].tag, laid_out->texts[i].text);
    EXPECT_EQ(ExifOrientation(exif), laid_out->orientation) << name;
    TIFFClose(tiff);
    return path;
}

}  // namespace

// The EXIF of a JPEG laid out for a TIFF of either byte order (so each
// number is turned by its type half the time): exiftool reads from the TIFF
// file every tag it read from the JPEG.
TEST(Exif, LaidOutForATiffFileEveryTagReadsBack)
{
    for (const char* name : {"tagged-mm.jpg", "tagged-ii.jpg"}) {
        const Bytes source = ExifOfFile(ReadFileBytes(kFiles + name));
        MetadataBlock block = {const_cast<uint8_t*>(source.data()), source.size()};
        Metadata metadata;
        ASSERT_EQ(1, CollectExif(TiffBytesOfBlock(block), &metadata.record)) << name;
        for (bool big : {false, true}) {
            const std::string what = std::string(name) + (big ? " into MM" : " into II");
            ExifForTiff laid_out;
            const std::string path =
                WriteTiffWithExif(std::string(name) + (big ? "-mm.tif" : "-ii.tif"), metadata.record.exif, big, &laid_out);
            ASSERT_FALSE(path.empty()) << what;
            EXPECT_EQ(0u, laid_out.exif_offset % 2) << what;
            EXPECT_NE(0u, laid_out.gps_offset) << what;
            EXPECT_EQ(6, laid_out.orientation) << what;
            EXPECT_EQ(7, laid_out.text_count) << what;
            FreeExifForTiff(&laid_out);
            EXPECT_EQ(nullptr, laid_out.block);
            const std::vector<std::string> tags = KeptExifTags(path);
            EXPECT_EQ(KeptExifTags(kFiles + name), tags) << what;
            ExpectTheTaggedValues(tags, what);
            EXPECT_EQ(big ? "MM" : "II", ExifByteOrder(path)) << what;
        }
    }
}

// At an odd offset the directories start one byte on; without directories
// there is no block, only the texts; an absent EXIF lays out nothing; a
// block that is no TIFF structure is refused with a note.
TEST(Exif, LayoutEdges)
{
    const hostile::ExifBuilt sound = hostile::SoundExif(true);
    MetadataBlock block = {const_cast<uint8_t*>(sound.bytes.data()), sound.bytes.size()};
    ExifForTiff odd;
    ASSERT_EQ(1, LayOutExifForTiff(block, 1001, 0, &odd, nullptr));
    EXPECT_EQ(1002u, odd.exif_offset);
    EXPECT_EQ(0, odd.block[0]);
    EXPECT_EQ(3, odd.block[1]) << "the Exif directory's count, little-endian";
    EXPECT_EQ(1, odd.text_count);
    EXPECT_EQ(kTagMake, odd.texts[0].tag);
    EXPECT_STREQ("Canon", odd.texts[0].text);
    FreeExifForTiff(&odd);

    hostile::ExifBuilt texts_only = hostile::BuildExif(false, {{hostile::AsciiField(271, "Canon")}, {}, {}, {}});
    MetadataBlock first_only = {texts_only.bytes.data(), texts_only.bytes.size()};
    ExifForTiff texts;
    ASSERT_EQ(1, LayOutExifForTiff(first_only, 64, 1, &texts, nullptr));
    EXPECT_EQ(nullptr, texts.block);
    EXPECT_EQ(0u, texts.exif_offset);
    EXPECT_EQ(0u, texts.gps_offset);
    EXPECT_EQ(1, texts.text_count);
    FreeExifForTiff(&texts);

    ExifForTiff nothing;
    EXPECT_EQ(1, LayOutExifForTiff(MetadataBlock{nullptr, 0}, 64, 1, &nothing, nullptr));
    EXPECT_EQ(nullptr, nothing.block);
    EXPECT_EQ(0, nothing.text_count);

    uint8_t junk[8] = {'X', 'X', 0, 42, 0, 0, 0, 8};
    Metadata notes;
    ExifForTiff refused;
    EXPECT_EQ(0, LayOutExifForTiff(MetadataBlock{junk, sizeof junk}, 64, 1, &refused, &notes.record));
    EXPECT_EQ(nullptr, refused.block);
    EXPECT_NE(std::string::npos, notes.Notes().find("not a TIFF structure"));

    ExifForTiff too_far;
    Metadata far_notes;
    EXPECT_EQ(0, LayOutExifForTiff(block, uint64_t{1} << 32, 1, &too_far, &far_notes.record));
    EXPECT_NE(std::string::npos, far_notes.Notes().find("too large for their offsets"));
}

// Every hostile block: what CollectExif gives, the tags the block it makes
// holds (the sound rest), and a note that names the damage.
TEST(Exif, HostileBlocks)
{
    for (const hostile::HostileExif& hostile_case : hostile::HostileExifBlocks()) {
        const std::string& name = hostile_case.name;
        MetadataBlock block = {const_cast<uint8_t*>(hostile_case.bytes.data()), hostile_case.bytes.size()};
        Metadata metadata;
        EXPECT_EQ(hostile_case.collected, CollectExif(TiffBytesOfBlock(block), &metadata.record)) << name;
        if (hostile_case.note.empty()) EXPECT_EQ("", metadata.Notes()) << name;
        else EXPECT_NE(std::string::npos, metadata.Notes().find(hostile_case.note)) << name << ": " << metadata.Notes();
        if (!hostile_case.collected) {
            EXPECT_EQ(nullptr, metadata.record.exif.bytes) << name;
            continue;
        }
        std::vector<std::string> expected = hostile_case.tags;
        std::sort(expected.begin(), expected.end());
        const ExifReading reading = ReadExifTags(metadata.Exif());
        EXPECT_EQ(expected, reading.tags) << name;
        EXPECT_EQ(hostile_case.bytes[0] == 'M', reading.big) << name;
        ExpectCollectedAgainTheSame(metadata.Exif(), name);
    }
}

// The damage of one kind is told once, however often it comes.
TEST(Exif, OneNotePerKindOfDamage)
{
    std::vector<hostile::ExifField> outside;
    for (uint16_t tag = 40000; tag < 40020; ++tag) outside.push_back({tag, 5, 1, hostile::MetadataBytes(8)});
    hostile::ExifBuilt built = hostile::SoundExif(false, outside);
    for (size_t i = 2; i < 22; ++i) hostile::PutExif32(built.bytes, hostile::EntryAt(built, hostile::kExifExif, i) + 8, 0xFFFFFF00u, false);
    MetadataBlock block = {built.bytes.data(), built.bytes.size()};
    Metadata metadata;
    ASSERT_EQ(1, CollectExif(TiffBytesOfBlock(block), &metadata.record));
    ASSERT_EQ(1, metadata.record.note_count) << metadata.Notes();
    EXPECT_STREQ("20 EXIF tags left out (the first: tag 40000 of the Exif directory): its value lies outside the block",
                 metadata.record.notes[0]);
}

// A corruption sweep over a sound block of each byte order: every byte
// flipped and every length cut short is read without a fault; whatever
// block comes of it is sound.
TEST(Exif, EveryByteFlippedAndEveryCut)
{
    for (bool big : {false, true}) {
        const hostile::MetadataBytes base = hostile::SoundExif(big).bytes;
        for (size_t at = 0; at <= base.size(); ++at) {
            for (int flip : {0x00, 0x01, 0x80, 0xFF}) {
                hostile::MetadataBytes bytes = base;
                if (at == base.size() && flip) continue;
                if (at < base.size()) bytes[at] = static_cast<uint8_t>(bytes[at] ^ flip);
                if (!flip) bytes.resize(at);
                MetadataBlock block = {bytes.data(), bytes.size()};
                Metadata metadata;
                const int collected = CollectExif(TiffBytesOfBlock(block), &metadata.record);
                const std::string what = std::to_string(at) + " ^ " + std::to_string(flip);
                if (!collected) {
                    EXPECT_EQ(nullptr, metadata.record.exif.bytes) << what;
                    continue;
                }
                ExpectCollectedAgainTheSame(metadata.Exif(), what);
                ExifForTiff laid_out;
                EXPECT_EQ(1, LayOutExifForTiff(metadata.record.exif, 4000, !big, &laid_out, nullptr)) << what;
                FreeExifForTiff(&laid_out);
            }
        }
    }
}

// What is left of the limit bounds the block: with the record nearly full
// the block is left out with a note, and what the record held stays.
TEST(Exif, TheLimitBoundsTheBlock)
{
    const hostile::ExifBuilt sound = hostile::SoundExif(false);
    MetadataBlock block = {const_cast<uint8_t*>(sound.bytes.data()), sound.bytes.size()};
    Metadata metadata;
    std::vector<uint8_t> large(kMetadataLimitBytes - 100, 7);
    ASSERT_EQ(1, KeepMetadataBlock(&metadata.record, &metadata.record.xmp, large.data(), large.size(), "the XMP packet"));
    EXPECT_EQ(1, CollectExif(TiffBytesOfBlock(block), &metadata.record)) << "a smaller block is made";
    EXPECT_LE(metadata.record.bytes_held, kMetadataLimitBytes);
    EXPECT_NE(std::string::npos, metadata.Notes().find("would pass the limit")) << metadata.Notes();
    const ExifReading reading = ReadExifTags(metadata.Exif());
    EXPECT_LT(reading.tags.size(), hostile::SoundExifTags().size());
}

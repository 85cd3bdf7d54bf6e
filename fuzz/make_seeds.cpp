// make-fuzz-seeds DIR: writes the hostile pattern files into DIR/pattern,
// settings and custom-colours files of telling sizes and contents into
// DIR/settings and DIR/custom_colors, and the hostile metadata (EXIF blocks,
// PNG chunks' data, JPEG profile segments one after the other, a profile, an
// XMP packet) into DIR/metadata.
#include "fuzz/hostile_metadata.h"
#include "fuzz/hostile_patterns.h"
#include "tests/kit/settings_record.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Gives 1 only when every byte reached the file, else 0, so that main can gather the results with
// &=. It makes no folders: DIR and its subfolders must exist before the run, or fopen fails. An
// existing file of that name is replaced.
static int Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return 0;
    // An empty vector's data() may be null, so fwrite is passed over; 0 bytes put then equals the
    // size 0, and an empty seed counts as written.
    size_t put = bytes.empty() ? 0 : fwrite(bytes.data(), 1, bytes.size(), file);
    // fclose stands first so that the file is closed even after a short write. It also flushes the
    // buffer, so a full disk may show only here.
    return fclose(file) == 0 && put == bytes.size();
}

// A settings record: colour, a reserved word, pattern name.
static MeshSettings Record(int32_t red, int32_t green, int32_t blue, const char* name)
{
    // The components are taken as they come, without clamping, which lets a seed hold 300 or -1
    // where a colour byte ends at 255.
    MeshSettings record = kit::SettingsRecord(red, green, blue, name);
    record.reserved = 0xDEADBEEF;
    return record;
}

// The record's file cut or lengthened (with 'A') to `size` bytes.
static std::vector<uint8_t> Settings(const MeshSettings& record, size_t size = sizeof(MeshSettings))
{
    std::vector<uint8_t> bytes = kit::BytesOf(record);
    bytes.resize(size, 0x41);
    return bytes;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: make-fuzz-seeds DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    int ok = 1;
    // Write is called whatever ok holds, as &= does not short-circuit: one file that fails leaves
    // the others still written and the exit code at 1.
    for (const hostile::HostilePattern& pattern : hostile::HostilePatterns())
        ok &= Write(dir + "/pattern/" + pattern.name + ".bmp", pattern.bytes);

    MeshSettings unterminated = Record(1, 2, 3, "");
    // Fills the name to its last byte, leaving no terminating zero: a reader has to stop at the
    // field's size.
    memset(unterminated.pattern_name, 'n', sizeof unterminated.pattern_name);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } settings[] = {
        {"ink", Settings(Record(200, 100, 50, "mesh1.bmp"))},
        {"paper", Settings(Record(1, 2, 3, "paper.bmp"))},
        {"out-of-range", Settings(Record(300, -1, 70000, "mesh1.bmp"))},
        {"absent", Settings(Record(0, 0, 0, "absent.bmp"))},
        {"empty", {}},
        {"eight-bytes", Settings(Record(9, 9, 0, ""), 8)},
        {"long", Settings(Record(4, 5, 6, "mesh1.bmp"), 300)},
        {"unterminated-name", Settings(unterminated)},
        {"path-in-name", Settings(Record(7, 7, 7, "..\\zq_mesh\\mesh1.bmp"))},
    };
    for (const auto& seed : settings) ok &= Write(dir + "/settings/" + seed.name, seed.bytes);

    for (size_t size : {0, 4, 50, 119, 120, 121, 4096}) {
        std::vector<uint8_t> colours(size);
        // The product wraps at 256: bytes 0, 1 and 7 are 1, 38 and 4 (7 * 37 + 1 = 260). As 37 is
        // odd, a value returns only after 256 bytes, so shifted or swapped bytes can be told
        // apart. Size 0 gives an empty file.
        for (size_t i = 0; i < size; ++i) colours[i] = static_cast<uint8_t>(i * 37 + 1);
        ok &= Write(dir + "/custom_colors/" + std::to_string(size) + "-bytes", colours);
    }
    for (const hostile::HostileExif& exif : hostile::HostileExifBlocks())
        ok &= Write(dir + "/metadata/exif-" + exif.name, exif.bytes);
    for (const hostile::HostileChunk& chunk : hostile::HostileChunks())
        ok &= Write(dir + "/metadata/chunk-" + chunk.name, chunk.data);
    const hostile::MetadataBytes profile = hostile::IccProfile(3000);
    const struct {
        const char* name;
        std::vector<hostile::MetadataBytes> segments;
    } icc_cases[] = {
        {"in-order", hostile::IccSegmentsOf(profile, 3)},
        {"out-of-order", {hostile::IccSegmentsOf(profile, 3)[2], hostile::IccSegmentsOf(profile, 3)[0],
                          hostile::IccSegmentsOf(profile, 3)[1]}},
        {"one-missing", {hostile::IccSegmentsOf(profile, 3)[0], hostile::IccSegmentsOf(profile, 3)[2]}},
        {"counts-disagree", {hostile::IccSegment(1, 2, profile), hostile::IccSegment(2, 3, {})}},
        {"200-segments", hostile::IccSegmentsOf(hostile::IccProfile(20000), 200)},
    };
    for (const auto& icc : icc_cases) {
        hostile::MetadataBytes joined;
        // The segments are joined with nothing between them, in the vector's order; that order
        // alone sets "out-of-order" apart from "in-order".
        for (const hostile::MetadataBytes& segment : icc.segments) joined.insert(joined.end(), segment.begin(), segment.end());
        ok &= Write(dir + "/metadata/icc-segments-" + icc.name, joined);
    }
    ok &= Write(dir + "/metadata/icc-profile", profile);
    ok &= Write(dir + "/metadata/xmp-packet", hostile::TextBytes(hostile::XmpPacket()));
    if (!ok) fprintf(stderr, "make-fuzz-seeds: cannot write into %s\n", dir.c_str());
    return ok ? 0 : 1;
}

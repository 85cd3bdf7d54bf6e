// Pattern file bytes: loading, GetDibInfo, ConvertTo24Bit, ReadBgrRow over
// every row, the preview's rows, and a short filter run over a small image. Whatever the bytes,
// nothing is read out of bounds (the sanitizers watch), every block is given
// back, and a file that loads is tiled exactly as its own pixels say.
#include "fuzz/fuzz_support.h"
#include "options/preview_row.h"
#include "pattern/convert.h"
#include "pattern/dib.h"
#include "platform/platform.h"
#include "platform/posix/posix_testing.h"
#include "plugin/settings.h"
#include "tests/kit/ink_rule.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint8_t kFill[3] = {0x5A, 0xA5, 0x3C};  // blue, green, red

// Independent reading of the ink of pattern pixel (x, y), y = 0 the top row,
// straight from the accepted block: blue byte 0 after the colour table.
bool IsInk(const PackedDib* dib, int32_t x, int32_t y)
{
    BitmapInfoHeader header = HeaderOf(dib);
    uint64_t table = static_cast<uint64_t>(PaletteSize(header));
    uint64_t stride = static_cast<uint64_t>(StrideOf(header.bit_count, header.width));
    const uint8_t* row = dib + 40 + table + stride * static_cast<uint64_t>(header.height - 1 - y);
    unsigned index;
    switch (header.bit_count) {
    case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
    case 4: index = x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4; break;
    case 8: index = row[x]; break;
    case 24: return row[3 * static_cast<size_t>(x)] == 0;
    default: return true;  // 16 and 32 bits come out black
    }
    // Entries past the file's table, or past 256, have no colour: black.
    uint64_t entries = table / 4 < 256 ? table / 4 : 256;
    return index >= entries || dib[40 + 4 * static_cast<size_t>(index)] == 0;
}

// Every pixel's ink, read that way.
kit::InkMap InkOf(const PackedDib* dib)
{
    BitmapInfoHeader header = HeaderOf(dib);
    return kit::InkMapOf(header.width, header.height, [&](int32_t x, int32_t y) { return IsInk(dib, x, y); });
}

void CheckConversion(const PackedDib* dib, const kit::InkMap& ink)
{
    int32_t width = -1, height = -1;
    uint32_t bits = 0;
    GetDibInfo(dib, &width, &height, &bits);
    Require(width >= 1 && height >= 1, "an accepted picture has rows and columns");

    size_t held = PosixBlockBytesHeld();
    PackedDib* converted = ConvertTo24Bit(dib);
    Require(converted != nullptr, "conversion of a small picture");
    Require(PosixWaitCursorDepth() == 0, "wait cursor restored");
    int32_t converted_width = 0, converted_height = 0;
    uint32_t converted_bits = 0;
    GetDibInfo(converted, &converted_width, &converted_height, &converted_bits);
    Require(converted_width == width && converted_height == height && converted_bits == 24,
            "same size at 24 bits");

    std::vector<uint8_t> row(3 * static_cast<size_t>(width) + 6, 0xEE);
    for (int32_t y = 0; y < height; ++y) {
        Require(ReadBgrRow(converted, y, 0, width - 1, row.data()) == 1, "every row reads");
        for (int32_t x = 0; x < width; ++x)
            Require((row[3 * static_cast<size_t>(x)] == 0) == kit::TiledInk(ink, x, y), "converted ink");
        Require(row[3 * static_cast<size_t>(width)] == 0xEE, "nothing past the span");
    }
    Require(ReadBgrRow(converted, height, 0, width - 1, row.data()) == 0, "no row past the bottom");
    Require(ReadBgrRow(converted, -1, 0, width - 1, row.data()) == 0, "no row above the top");
    FreeBlock(converted);
    Require(PosixBlockBytesHeld() == held, "conversion gives back its scratch rows");
}

// The preview's way: the pattern loaded at 24 bits, the shown part of each
// row read into the preview's row buffer and tiled across `columns`.
void CheckPreview(const std::string& path, const uint8_t* data, size_t size, const PackedDib* dib,
                  const kit::InkMap& ink)
{
    size_t held = PosixBlockBytesHeld();
    PackedDib* pattern = LoadPattern24(path.c_str());
    Require((pattern != nullptr) == (dib != nullptr), "the preview loads what the run loads");
    if (!pattern) return;
    int32_t width = 0, height = 0;
    uint32_t bits = 0;
    GetDibInfo(pattern, &width, &height, &bits);
    const int32_t columns = PreviewColumns(0, size > 7 ? 4 * data[7] : kPreviewMaxColumns - 1);
    const int32_t span = PreviewPatternSpan(width, columns);
    // Exactly the preview's buffers, so that the sanitizer sees any overrun.
    std::vector<uint8_t> pattern_row(kPreviewRowBufferSize);
    std::vector<uint8_t> row(kPreviewRowBufferSize);
    for (int32_t i = 0; i < height + 2 && i < 40; ++i) {
        Require(ReadBgrRow(pattern, i % height, 0, span - 1, pattern_row.data()) == 1, "preview row read");
        FillPreviewRow(pattern_row.data(), span, columns, mesh_settings, row.data());
        for (int32_t j = 0; j < columns; ++j) {
            const uint8_t white[3] = {255, 255, 255};
            const uint8_t* expected = kit::TiledInk(ink, j, i) ? kFill : white;
            Require(memcmp(&row[3 * static_cast<size_t>(j)], expected, 3) == 0, "preview pixel");
        }
    }
    FreeBlock(pattern);
    Require(PosixBlockBytesHeld() == held, "the preview gives back its pattern");
}

void CheckFilterRun(const uint8_t* data, size_t size, const PackedDib* dib, const kit::InkMap& ink)
{
    // The file header's reserved bytes 6 … 9 are never read by the loader:
    // they choose the image size, so the fuzzer can vary it freely.
    int32_t width = 41 + 2 * (size > 6 ? data[6] : 0);
    int32_t height = 1 + (size > 8 ? data[8] ^ 7 : 7) % 16;
    kit::MemoryImage host;
    kit::FillImage(host, width, height);
    std::vector<uint8_t> original = host.pixels;

    size_t held = PosixBlockBytesHeld();
    int result = RunFuzzFilter(host);
    Require(PosixBlockBytesHeld() == held, "the run gives back every block");
    Require(PosixWaitCursorDepth() == 0, "wait cursor restored after the run");
    Require(result == (dib != nullptr), "the run starts exactly when the pattern loads");
    if (!result) {
        Require(host.pixels == original, "a refused run leaves the image");
        return;
    }
    Require(host.pixels == kit::InkRuleResult(original, width, height, ink, kFill), "tiled pixels");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzFolders& folders = Folders();
    std::string path = folders.patterns + "p.bmp";
    WriteWholeFile(path, data, size);

    size_t held = PosixBlockBytesHeld();
    PackedDib* dib = LoadPackedDib(path.c_str());
    const kit::InkMap ink = dib ? InkOf(dib) : kit::InkMap();
    if (dib) CheckConversion(dib, ink);

    memset(&mesh_settings, 0, sizeof mesh_settings);
    mesh_settings.red = kFill[2];
    mesh_settings.green = kFill[1];
    mesh_settings.blue = kFill[0];
    memcpy(mesh_settings.pattern_name, "p.bmp", 6);
    Require(SaveSettings(folders.settings.c_str()) == 1, "settings written");
    CheckPreview(path, data, size, dib, ink);
    CheckFilterRun(data, size, dib, ink);

    FreeBlock(dib);
    Require(PosixBlockBytesHeld() == held, "loading gives back every block");
    return 0;
}

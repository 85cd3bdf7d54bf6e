// Writing an RGB picture as a PNG file: signature, IHDR, one IDAT, IEND.
#include "patterns/pattern_set.h"
#include "patterns/zlib_stream.h"

#include <cstddef>
#include <cstdlib>
#include <utility>

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int32_t kLargestSide = 16384;  // filtered rows then stay far below 2^31 bytes
constexpr uint8_t kBitDepth = 8;
constexpr uint8_t kColourTypeRgb = 2;
constexpr int kFilterTypes = 5;  // none, sub, up, average, Paeth

// CRC-32 of ISO 3309, reflected polynomial 0xEDB88320, one table entry per byte.
struct CrcTable {
    uint32_t entry[256];
};

constexpr CrcTable MakeCrcTable()
{
    CrcTable table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table.entry[n] = c;
    }
    return table;
}

constexpr CrcTable kCrcTable = MakeCrcTable();

uint32_t Crc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) crc = kCrcTable.entry[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void PutBig32(ByteVector& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Length, type, data, and the CRC over type and data.
void PutChunk(ByteVector& out, const char (&type)[5], const ByteVector& data)
{
    PutBig32(out, static_cast<uint32_t>(data.size()));
    size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBig32(out, Crc32(out.data() + type_at, 4 + data.size()));
}

uint8_t PaethPredictor(uint8_t left, uint8_t above, uint8_t above_left)
{
    int estimate = left + above - above_left;
    int to_left = std::abs(estimate - left);
    int to_above = std::abs(estimate - above);
    int to_above_left = std::abs(estimate - above_left);
    if (to_left <= to_above && to_left <= to_above_left) return left;
    if (to_above <= to_above_left) return above;
    return above_left;
}

// Row `row` filtered with `type`; `above` is the previous row, zeros for the first.
void FilterRow(int type, const uint8_t* row, const uint8_t* above, size_t bytes, uint8_t* out)
{
    constexpr size_t kPixelBytes = 3;
    for (size_t i = 0; i < bytes; ++i) {
        uint8_t left = i >= kPixelBytes ? row[i - kPixelBytes] : 0;
        uint8_t above_left = i >= kPixelBytes ? above[i - kPixelBytes] : 0;
        uint8_t prediction = 0;
        switch (type) {
        case 1: prediction = left; break;
        case 2: prediction = above[i]; break;
        case 3: prediction = static_cast<uint8_t>((left + above[i]) / 2); break;
        case 4: prediction = PaethPredictor(left, above[i], above_left); break;
        default: break;
        }
        out[i] = static_cast<uint8_t>(row[i] - prediction);
    }
}

// The usual choice of filter: the one whose bytes, read as signed, sum to the
// least magnitude; it tends to give the longest matches on smooth pictures.
uint32_t FilterCost(const uint8_t* filtered, size_t bytes)
{
    uint32_t cost = 0;
    for (size_t i = 0; i < bytes; ++i) cost += static_cast<uint32_t>(std::abs(static_cast<int8_t>(filtered[i])));
    return cost;
}

ByteVector FilteredRows(const RgbImage& image)
{
    size_t row_bytes = 3 * static_cast<size_t>(image.width);
    ByteVector zeros(row_bytes, 0);
    ByteVector trial(row_bytes);
    ByteVector best(row_bytes);
    ByteVector out;
    out.reserve((row_bytes + 1) * static_cast<size_t>(image.height));
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* row = image.rgb.data() + static_cast<size_t>(y) * row_bytes;
        const uint8_t* above = y > 0 ? row - row_bytes : zeros.data();
        int best_type = 0;
        uint32_t best_cost = UINT32_MAX;
        for (int type = 0; type < kFilterTypes; ++type) {
            FilterRow(type, row, above, row_bytes, trial.data());
            uint32_t cost = FilterCost(trial.data(), row_bytes);
            if (cost < best_cost) {
                best_cost = cost;
                best_type = type;
                best.swap(trial);
            }
        }
        out.push_back(static_cast<uint8_t>(best_type));
        out.insert(out.end(), best.begin(), best.end());
    }
    return out;
}

}  // namespace

int EncodePng(const RgbImage& image, ByteVector* file)
{
    if (image.width < 1 || image.height < 1) return 0;
    if (image.width > kLargestSide || image.height > kLargestSide) return 0;
    if (image.rgb.size() != 3 * static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        return 0;

    ByteVector out(kSignature, kSignature + sizeof kSignature);

    ByteVector header;
    PutBig32(header, static_cast<uint32_t>(image.width));
    PutBig32(header, static_cast<uint32_t>(image.height));
    header.push_back(kBitDepth);
    header.push_back(kColourTypeRgb);
    header.push_back(0);  // deflate
    header.push_back(0);  // adaptive filtering
    header.push_back(0);  // no interlace
    PutChunk(out, "IHDR", header);

    PutChunk(out, "IDAT", ZlibCompress(FilteredRows(image)));
    PutChunk(out, "IEND", ByteVector());
    *file = std::move(out);
    return 1;
}

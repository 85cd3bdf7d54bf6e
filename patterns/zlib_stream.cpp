#include "patterns/zlib_stream.h"

namespace {

constexpr uint32_t kAdlerModulus = 65521;
// The largest run of bytes whose Adler sums cannot overflow 32 bits before the
// modulus is taken.
constexpr size_t kAdlerRun = 5552;

constexpr int32_t kWindow = 32768;
constexpr int32_t kMinMatch = 3;
constexpr int32_t kMaxMatch = 258;
constexpr int32_t kHashBits = 15;
constexpr int32_t kHashSize = 1 << kHashBits;
constexpr int32_t kMaxChain = 64;  // candidates looked at per position
constexpr uint32_t kEndOfBlock = 256;

// Length codes 257 … 285 and distance codes 0 … 29: base value and extra bits.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                        33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Deflate packs bits from the least significant end of each byte.
struct BitWriter {
    ByteVector* out;
    uint32_t pending;
    int pending_count;
};

void PutBits(BitWriter& writer, uint32_t value, int count)
{
    writer.pending |= value << writer.pending_count;
    writer.pending_count += count;
    while (writer.pending_count >= 8) {
        writer.out->push_back(static_cast<uint8_t>(writer.pending));
        writer.pending >>= 8;
        writer.pending_count -= 8;
    }
}

// Huffman codes go out most significant bit first.
void PutCode(BitWriter& writer, uint32_t code, int length)
{
    uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
    PutBits(writer, reversed, length);
}

void FlushBits(BitWriter& writer)
{
    if (writer.pending_count > 0) writer.out->push_back(static_cast<uint8_t>(writer.pending));
    writer.pending = 0;
    writer.pending_count = 0;
}

// The fixed literal/length code of symbol 0 … 287.
void PutSymbol(BitWriter& writer, uint32_t symbol)
{
    if (symbol <= 143)
        PutCode(writer, 0x30 + symbol, 8);
    else if (symbol <= 255)
        PutCode(writer, 0x190 + (symbol - 144), 9);
    else if (symbol <= 279)
        PutCode(writer, symbol - 256, 7);
    else
        PutCode(writer, 0xC0 + (symbol - 280), 8);
}

// The last table entry whose base is not above value.
template <size_t N>
size_t CodeIndex(const uint16_t (&bases)[N], uint32_t value)
{
    size_t index = N - 1;
    while (bases[index] > value) --index;
    return index;
}

void PutMatch(BitWriter& writer, uint32_t length, uint32_t distance)
{
    size_t length_index = CodeIndex(kLengthBase, length);
    PutSymbol(writer, 257 + static_cast<uint32_t>(length_index));
    PutBits(writer, length - kLengthBase[length_index], kLengthExtra[length_index]);
    size_t distance_index = CodeIndex(kDistanceBase, distance);
    PutCode(writer, static_cast<uint32_t>(distance_index), 5);
    PutBits(writer, distance - kDistanceBase[distance_index], kDistanceExtra[distance_index]);
}

uint32_t HashAt(const ByteVector& data, int32_t at)
{
    uint32_t value = (uint32_t{data[at]} << 10) ^ (uint32_t{data[at + 1]} << 5) ^ data[at + 2];
    return value & (kHashSize - 1);
}

// Chains of earlier positions with the same hash: head per hash, and for each
// position of the last window the one before it.
struct MatchFinder {
    std::vector<int32_t> head;
    std::vector<int32_t> previous;
};

void Remember(MatchFinder& finder, const ByteVector& data, int32_t at)
{
    if (at + kMinMatch > static_cast<int32_t>(data.size())) return;
    uint32_t hash = HashAt(data, at);
    finder.previous[at & (kWindow - 1)] = finder.head[hash];
    finder.head[hash] = at;
}

// The longest earlier match for the bytes at `at`; its length (0 when below
// the minimum) and distance.
int32_t LongestMatch(const MatchFinder& finder, const ByteVector& data, int32_t at,
                     int32_t* distance)
{
    int32_t size = static_cast<int32_t>(data.size());
    if (at + kMinMatch > size) return 0;
    int32_t limit = size - at < kMaxMatch ? size - at : kMaxMatch;
    int32_t best = 0;
    int32_t candidate = finder.head[HashAt(data, at)];
    for (int32_t chain = 0; chain < kMaxChain && candidate >= 0; ++chain) {
        // A slot older than the window may have been reused by a newer position.
        if (at - candidate > kWindow) break;
        int32_t length = 0;
        while (length < limit && data[candidate + length] == data[at + length]) ++length;
        if (length > best) {
            best = length;
            *distance = at - candidate;
            if (best == limit) break;
        }
        int32_t next = finder.previous[candidate & (kWindow - 1)];
        if (next >= candidate) break;
        candidate = next;
    }
    return best >= kMinMatch ? best : 0;
}

}  // namespace

uint32_t Adler32(const uint8_t* data, size_t size)
{
    uint32_t a = 1;
    uint32_t b = 0;
    while (size > 0) {
        size_t run = size < kAdlerRun ? size : kAdlerRun;
        for (size_t i = 0; i < run; ++i) {
            a += data[i];
            b += a;
        }
        a %= kAdlerModulus;
        b %= kAdlerModulus;
        data += run;
        size -= run;
    }
    return (b << 16) | a;
}

ByteVector ZlibCompress(const ByteVector& data)
{
    ByteVector out;
    out.reserve(data.size() / 4 + 64);
    // Deflate with a 32 KiB window; the check bits make 0x7801 a multiple of 31.
    out.push_back(0x78);
    out.push_back(0x01);

    BitWriter writer{&out, 0, 0};
    PutBits(writer, 1, 1);  // the final block
    PutBits(writer, 1, 2);  // fixed Huffman codes

    MatchFinder finder{std::vector<int32_t>(kHashSize, -1), std::vector<int32_t>(kWindow, -1)};
    int32_t size = static_cast<int32_t>(data.size());
    int32_t at = 0;
    while (at < size) {
        int32_t distance = 0;
        int32_t length = LongestMatch(finder, data, at, &distance);
        if (length == 0) {
            PutSymbol(writer, data[at]);
            Remember(finder, data, at);
            ++at;
            continue;
        }
        PutMatch(writer, static_cast<uint32_t>(length), static_cast<uint32_t>(distance));
        for (int32_t i = 0; i < length; ++i) Remember(finder, data, at + i);
        at += length;
    }
    PutSymbol(writer, kEndOfBlock);
    FlushBits(writer);

    uint32_t adler = Adler32(data.data(), data.size());
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(adler >> shift));
    return out;
}

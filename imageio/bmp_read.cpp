/*
 * Reads BMP pictures into rows of 8-bit blue, green, red, top row first. ParseBmpHeaders checks
 * the headers against the file size and fills a BmpLayout, on which the other functions rely.
 * Uncompressed rows are then found by arithmetic and converted one at a time; run-length encoded
 * data is first walked whole by IndexBmpRle, which notes where each line's codes begin.
 * OpenBmpImage, ReadBmpImageRow and CloseBmpImage join these steps for a file held in memory, in
 * that order of calls. Failures return 0, and the parsing and indexing steps also put a reason
 * into why.
 */
#include "imageio/bmp_read.h"

#include "imageio/memory.h"
#include "imageio/resolution.h"
#include "platform/bitmap_format.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kCompressionRle8 = 1;
constexpr uint32_t kCompressionRle4 = 2;
// JPEG and PNG data are not decoded here; these two values serve to name the compression in the
// refusal.
constexpr uint32_t kCompressionJpeg = 4;
constexpr uint32_t kCompressionPng = 5;
constexpr uint32_t kCompressionAlphaBitFields = 6;
constexpr uint32_t kMaskBytes = 12;  // red, green, blue after a 40-byte header
constexpr uint32_t kAlphaMaskAt = 52;  // in an info header of 56 bytes or more
constexpr uint32_t kAlphaMaskBytes = 16;  // compression 6: red, green, blue, alpha after a 40-byte header

// Returns 0 whatever happens, so that a caller can refuse and leave in one statement. A null or
// zero-sized why drops the message, and a long message is cut to fit. The attribute lets the
// compiler check the arguments against the format.
int Refuse(char* why, size_t why_size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int Refuse(char* why, size_t why_size, const char* format, ...)
{
    if (why && why_size > 0) {
        va_list arguments;
        va_start(arguments, format);
        vsnprintf(why, why_size, format, arguments);
        va_end(arguments);
    }
    return 0;
}

// Both readers put the value together byte by byte, so neither the alignment of p nor the byte
// order of the machine matters: 0x34, 0x12 gives 0x1234.
uint32_t Le16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t Le32(const uint8_t* p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

int IsKnownHeaderSize(uint32_t size)
{
    return size == kCoreHeaderSize || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

const char* CompressionName(uint32_t compression)
{
    switch (compression) {
    case kCompressionRle8: return " (RLE8)";
    case kCompressionRle4: return " (RLE4)";
    case kCompressionBitFields: return " (bit fields)";
    case kCompressionJpeg: return " (JPEG)";
    case kCompressionPng: return " (PNG)";
    case kCompressionAlphaBitFields: return " (bit fields with alpha)";
    default: return "";
    }
}

// The info header as the plug-in's loader sees it, so that the colour table
// rule (PaletteSize) is the one both use. A core header has no colour count.
BitmapInfoHeader InfoHeaderOf(const uint8_t* header, uint32_t header_size)
{
    BitmapInfoHeader info = {};
    if (header_size == kCoreHeaderSize) {
        info.size = kCoreHeaderSize;
        // A core header stores its width and height as unsigned 16-bit values, so neither can come
        // out negative and such a picture is always bottom-up.
        info.width = static_cast<int32_t>(Le16(header + 4));
        info.height = static_cast<int32_t>(Le16(header + 6));
        info.planes = static_cast<uint16_t>(Le16(header + 8));
        info.bit_count = static_cast<uint16_t>(Le16(header + 10));
        return info;
    }
    // The longer headers begin with the same fields as the 40-byte one, so copying that first part
    // serves them all.
    memcpy(&info, header, sizeof info);
    return info;
}

// A mask's channel: one run of set bits (or none). 0 when the bits are not
// one run, since (pixel & mask) >> shift would then not be a channel value.
int ChannelOfMask(uint32_t mask, BmpChannel* channel)
{
    channel->mask = mask;
    // The count of trailing zeros is undefined for 0, hence the separate case. An empty mask gives
    // shift 0 and 0 bits and passes the test below.
    channel->shift = mask ? static_cast<uint32_t>(__builtin_ctz(mask)) : 0;
    channel->bits = static_cast<uint32_t>(__builtin_popcount(mask));
    // For 0x03E0 the shift is 5 and run is 0x1F; 0x1F & 0x20 is 0, so the mask passes. For 0x0500
    // the shift is 8 and run is 5; 5 & 6 is 4, so it is refused.
    uint32_t run = mask >> channel->shift;
    return (run & (run + 1)) == 0;  // all ones from bit 0 up
}

// The masks the file gives (after a 40-byte header, or inside a longer one),
// or the standard ones of BI_RGB: 5-5-5 at 16 bits, 8-8-8 at 32.
int ReadChannels(const uint8_t* head, const BmpLayout& layout, BmpLayout* out, char* why, size_t why_size)
{
    // ParseBmpHeaders passes one object as both layout and out. That works because only the
    // channels and alpha are written here, while the fields read from layout stay as they are.
    uint32_t masks[3];  // red, green, blue as stored
    uint32_t alpha_mask = 0;
    if (layout.compression == kCompressionBitFields || layout.compression == kCompressionAlphaBitFields) {
        // The masks sit at the same place in both cases: right after a 40-byte header, or as the
        // fields that follow the first 40 bytes of a longer one.
        const uint8_t* at = head + kFileHeaderSize + kInfoHeaderSize;
        for (int i = 0; i < 3; ++i) masks[i] = Le32(at + 4 * i);
        if (layout.compression == kCompressionAlphaBitFields || layout.header_size >= kAlphaMaskAt + 4)
            alpha_mask = Le32(head + kFileHeaderSize + kAlphaMaskAt);
    } else if (layout.bits_per_pixel == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
    }
    const char* names[3] = {"red", "green", "blue"};
    // The file gives red, green, blue but the output is blue, green, red, so red (i = 0) goes to
    // channels[2] and blue to channels[0]. ConvertBmpRow counts on this order.
    for (int i = 0; i < 3; ++i)
        if (!ChannelOfMask(masks[i], &out->channels[2 - i]))
            return Refuse(why, why_size, "its %s mask 0x%08X is not one run of bits", names[i], masks[i]);
    if (!ChannelOfMask(alpha_mask, &out->alpha))
        return Refuse(why, why_size, "its alpha mask 0x%08X is not one run of bits", alpha_mask);
    return 1;
}

// Reads the colour table: `entries` of entry_size bytes at table_at.
void ReadPalette(const uint8_t* head, uint64_t table_at, uint32_t entries, uint32_t entry_size, BmpLayout* layout)
{
    // Clearing the table first makes an index beyond the stored entries come out black instead of
    // undefined.
    memset(layout->palette, 0, sizeof layout->palette);
    layout->palette_entries = entries;
    // Three bytes are taken from each entry whatever its size, which drops the fourth byte of the
    // 4-byte form. The colours stay in blue, green, red order.
    for (uint32_t i = 0; i < entries; ++i) memcpy(layout->palette[i], head + table_at + i * entry_size, 3);
}

// 8-bit value of an n-bit channel value: the top 8 bits, or for fewer bits
// the value repeated down to bit 0, so that all ones gives 255.
uint8_t ScaleChannel(uint32_t value, uint32_t bits)
{
    // With 10 bits, 1023 >> 2 gives 255.
    if (bits >= 8) return static_cast<uint8_t>(value >> (bits - 8));
    if (bits == 0) return 0;
    uint32_t out = 0;
    // Each turn places a copy of the value lower by its own width, and the last copy may lose its
    // low bits. For the 5-bit value 22, at is 3 and then -2: 22 << 3 is 176, 22 >> 2 is 5,
    // together 181.
    for (int at = 8 - static_cast<int>(bits); at > -static_cast<int>(bits); at -= static_cast<int>(bits))
        out |= at >= 0 ? value << at : value >> -at;
    return static_cast<uint8_t>(out);
}

void PutIndex(const BmpLayout& layout, uint32_t index, uint8_t* bgr) { memcpy(bgr, layout.palette[index], 3); }

}  // namespace

// Checks run from the start of the file onwards, each one making the next read or subtraction
// valid, so their order matters. The result is built in a local and copied to *layout at the end;
// after a refusal *layout is all zero. head needs to hold just the first kBmpHeadBytes of the
// file, or all of a shorter one.
int ParseBmpHeaders(const uint8_t* head, size_t head_size, uint64_t file_size, BmpLayout* layout, char* why,
                    size_t why_size)
{
    memset(layout, 0, sizeof *layout);
    if (why && why_size > 0) why[0] = '\0';
    uint64_t head_needed = file_size < kBmpHeadBytes ? file_size : kBmpHeadBytes;
    if (head_size < head_needed) return Refuse(why, why_size, "too little of the file was read to check its headers");
    // The 4 extra bytes are the info header's size field, which is read next.
    if (file_size < kFileHeaderSize + 4) return Refuse(why, why_size, "the file is too short for a bitmap header");
    if (memcmp(head, kBmpSignature, 2) != 0) return Refuse(why, why_size, "it is not a BMP file (no \"BM\" signature)");

    uint32_t header_size = Le32(head + kFileHeaderSize);
    if (!IsKnownHeaderSize(header_size))
        return Refuse(why, why_size, "its info header of %u bytes is not a known form", header_size);
    // Kept in 64 bits, as are the sums built on it, so that adding table sizes cannot wrap.
    uint64_t headers_end = kFileHeaderSize + header_size;
    if (file_size < headers_end) return Refuse(why, why_size, "the file is cut short inside its info header");

    const uint8_t* header = head + kFileHeaderSize;
    BitmapInfoHeader info = InfoHeaderOf(header, header_size);
    BmpLayout out = {};
    out.header_size = header_size;
    out.file_size = file_size;
    out.pixel_offset = Le32(head + 10);
    out.bits_per_pixel = info.bit_count;
    // A core header has no compression field, so its pictures count as uncompressed.
    out.compression = header_size == kCoreHeaderSize ? kCompressionNone : info.compression;
    if (header_size != kCoreHeaderSize) {
        out.x_pixels_per_metre = info.x_pels_per_meter;
        out.y_pixels_per_metre = info.y_pels_per_meter;
    }

    if (info.width < 1) return Refuse(why, why_size, "its width %d is below 1", info.width);
    if (info.height == 0) return Refuse(why, why_size, "its height is 0");
    // Negating INT32_MIN overflows an int32_t, so it must go before the sign is removed below.
    if (info.height == INT32_MIN) return Refuse(why, why_size, "its height %d is out of range", info.height);
    out.width = info.width;
    // A negative height marks rows stored from the top down: -480 becomes a height of 480 with
    // top_down set.
    out.top_down = info.height < 0;
    out.height = out.top_down ? -info.height : info.height;
    if (info.planes != 1) return Refuse(why, why_size, "its plane count %u is not 1", info.planes);

    uint32_t bits = out.bits_per_pixel;
    int core = header_size == kCoreHeaderSize;
    int known_depth = bits == 1 || bits == 4 || bits == 8 || bits == 24 || (!core && (bits == 16 || bits == 32));
    if (!known_depth) return Refuse(why, why_size, "%u bits per pixel are not supported", bits);

    switch (out.compression) {
    // Uncompressed 16 and 32-bit pictures also take the masked form; ReadChannels gives them the
    // standard masks, so one conversion serves both kinds.
    case kCompressionNone: out.form = bits <= 8 ? kBmpIndexed : bits == 24 ? kBmpBgr : kBmpMasked; break;
    case kCompressionRle8:
    case kCompressionRle4: {
        uint32_t rle_bits = out.compression == kCompressionRle8 ? 8 : 4;
        if (bits != rle_bits)
            return Refuse(why, why_size, "compression %u%s needs %u bits per pixel, not %u", out.compression,
                          CompressionName(out.compression), rle_bits, bits);
        // The RLE index rests on this: StartOfRow counts lines from the bottom without looking at
        // top_down.
        if (out.top_down) return Refuse(why, why_size, "a compressed picture cannot be top-down");
        out.form = rle_bits == 8 ? kBmpRle8 : kBmpRle4;
        break;
    }
    case kCompressionBitFields:
    case kCompressionAlphaBitFields:
        if (bits != 16 && bits != 32)
            return Refuse(why, why_size, "compression %u%s needs 16 or 32 bits per pixel, not %u", out.compression,
                          CompressionName(out.compression), bits);
        out.form = kBmpMasked;
        break;
    default:
        return Refuse(why, why_size, "compression %u%s is not supported", out.compression,
                      CompressionName(out.compression));
    }

    // Masks after a 40-byte header belong to the headers.
    if (out.form == kBmpMasked && header_size == kInfoHeaderSize)
        headers_end += out.compression == kCompressionBitFields ? kMaskBytes
                     : out.compression == kCompressionAlphaBitFields ? kAlphaMaskBytes
                                                                     : 0;
    if (file_size < headers_end) return Refuse(why, why_size, "the file is cut short inside its colour masks");
    // Besides refusing overlap, this keeps the subtraction of headers_end from pixel_offset in the
    // colour table step from wrapping.
    if (out.pixel_offset < headers_end)
        return Refuse(why, why_size, "its pixel data offset %llu lies inside the headers",
                      static_cast<unsigned long long>(out.pixel_offset));
    if (out.form == kBmpMasked && !ReadChannels(head, out, &out, why, why_size)) return 0;

    if (out.form == kBmpIndexed || out.form == kBmpRle8 || out.form == kBmpRle4) {
        // Declared entries as the plug-in counts them; a table longer than the
        // depth can index contributes only its first 2^bits entries.
        uint32_t entry_size = core ? 3 : 4;
        // PaletteSize is divided by 4 to turn bytes into entries, even for a core header, whose
        // real entries take 3 bytes; entry_size is used for positions in the file.
        uint64_t declared = static_cast<uint64_t>(PaletteSize(info)) / 4;
        // An 8-bit picture that declares 300 entries keeps 256, the most its indices can reach.
        uint64_t entries = declared < (1u << bits) ? declared : (1u << bits);
        // A core header has no count: its table is what lies before the rows.
        if (core && entries > (out.pixel_offset - headers_end) / entry_size)
            entries = (out.pixel_offset - headers_end) / entry_size;
        if (headers_end + entries * entry_size > out.pixel_offset)
            return Refuse(why, why_size, "its colour table of %llu entries runs into the pixel data",
                          static_cast<unsigned long long>(entries));
        // Needed besides the check before it, because pixel_offset comes from the file and may
        // itself lie past the end.
        if (headers_end + entries * entry_size > file_size)
            return Refuse(why, why_size, "the file is cut short inside its colour table");
        ReadPalette(head, headers_end, static_cast<uint32_t>(entries), entry_size, &out);
    }

    // Encoded rows have no fixed length, so the stride and size checks below do not apply. Whether
    // the codes cover the picture is left to IndexBmpRle.
    if (out.form == kBmpRle8 || out.form == kBmpRle4) {
        if (out.pixel_offset >= file_size) return Refuse(why, why_size, "the file is cut short: it has no pixel data");
        *layout = out;
        return 1;
    }

    out.stride = static_cast<uint64_t>(StrideOf(bits, out.width));
    uint64_t rows_end = 0;
    if (!RowsSizeFits(static_cast<int64_t>(out.stride), out.height, out.pixel_offset, &rows_end))
        return Refuse(why, why_size, "its rows are too large to address");
    // With this check passed, every range BmpRowFileRange gives lies within the file.
    if (rows_end > file_size) {
        // The offset may lie past the end of the file, where a plain unsigned subtraction would
        // wrap to a huge count; 0 is reported instead.
        uint64_t have = file_size > out.pixel_offset ? file_size - out.pixel_offset : 0;
        return Refuse(why, why_size, "the file is cut short: %llu of %llu bytes of pixel rows",
                      static_cast<unsigned long long>(have),
                      static_cast<unsigned long long>(rows_end - out.pixel_offset));
    }
    *layout = out;
    return 1;
}

// Tells callers which way to read: nonzero means that a row's place follows from its number, 0
// means that the codes must be indexed first.
int BmpRowsStream(const BmpLayout& layout) { return layout.form != kBmpRle8 && layout.form != kBmpRle4; }

int BmpRowFileRange(const BmpLayout& layout, int32_t row, uint64_t* offset, uint64_t* bytes)
{
    if (!BmpRowsStream(layout) || row < 0 || row >= layout.height) return 0;
    // Row 0 is the top of the picture. In a bottom-up file of 10 rows, row 0 is stored row 9 and
    // row 9 is stored row 0.
    uint64_t stored = layout.top_down ? static_cast<uint64_t>(row) : static_cast<uint64_t>(layout.height - 1 - row);
    // Within pixel_offset + stride × height, which ParseBmpHeaders found to fit.
    *offset = layout.pixel_offset + stored * layout.stride;
    *bytes = layout.stride;
    return 1;
}

// stored_row must hold the row as BmpRowFileRange locates it, and bgr needs room for 3 * width
// bytes. The padding at the end of a stored row is not copied.
void ConvertBmpRow(const BmpLayout& layout, const uint8_t* stored_row, uint8_t* bgr)
{
    const size_t width = static_cast<size_t>(layout.width);
    switch (layout.form) {
    case kBmpIndexed:
        for (size_t x = 0; x < width; ++x) {
            uint32_t index = 0;
            switch (layout.bits_per_pixel) {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
            case 1: index = (stored_row[x / 8] >> (7 - x % 8)) & 1u; break;
            // The left pixel of a pair is the high half of the byte: x = 4 takes the high half of
            // byte 2, x = 5 the low half.
            case 4: index = x % 2 ? stored_row[x / 2] & 15u : stored_row[x / 2] >> 4; break;
            default: index = stored_row[x]; break;
            }
            PutIndex(layout, index, bgr + 3 * x);
        }
        break;
    case kBmpBgr: memcpy(bgr, stored_row, 3 * width); break;
    case kBmpMasked: {
        const size_t pixel_bytes = layout.bits_per_pixel / 8;
        for (size_t x = 0; x < width; ++x) {
            const uint8_t* p = stored_row + pixel_bytes * x;
            // ParseBmpHeaders gives the masked form to 16 and 32-bit pictures alone, so two sizes
            // are enough.
            uint32_t pixel = pixel_bytes == 2 ? Le16(p) : Le32(p);
            for (int c = 0; c < 3; ++c) {
                const BmpChannel& channel = layout.channels[c];
                // With the standard 16-bit masks, pixel 0x7C00 gives red (0x7C00 >> 10) = 31,
                // scaled to 255, while blue and green are 0.
                bgr[3 * x + c] = ScaleChannel((pixel & channel.mask) >> channel.shift, channel.bits);
            }
        }
        break;
    }
    default: memset(bgr, 0, 3 * width); break;  // RLE rows come from ConvertBmpDecodedRow
    }
}

int BmpHasAlpha(const BmpLayout& layout) { return layout.form == kBmpMasked && layout.alpha.mask != 0; }

// For layouts where BmpHasAlpha holds. With an empty alpha mask each value would come out as 0,
// not as opaque.
void BmpAlphaOfRow(const BmpLayout& layout, const uint8_t* stored_row, uint8_t* alpha)
{
    const size_t width = static_cast<size_t>(layout.width);
    const size_t pixel_bytes = layout.bits_per_pixel / 8;
    for (size_t x = 0; x < width; ++x) {
        const uint8_t* p = stored_row + pixel_bytes * x;
        uint32_t pixel = pixel_bytes == 2 ? Le16(p) : Le32(p);
        alpha[x] = ScaleChannel((pixel & layout.alpha.mask) >> layout.alpha.shift, layout.alpha.bits);
    }
}

int BmpRleDataRange(const BmpLayout& layout, uint64_t* offset, uint64_t* bytes)
{
    // The data is taken to run to the end of the file, since the codes carry their own end mark;
    // bytes after that mark are not looked at by the walk.
    if (BmpRowsStream(layout) || layout.pixel_offset >= layout.file_size) return 0;
    *offset = layout.pixel_offset;
    *bytes = layout.file_size - layout.pixel_offset;
    return 1;
}

namespace {

// Where the walk over the codes stands: the file line (counted from the
// bottom, as the data comes), the column, the next code.
struct RleWalk {
    // Reaches height once the last line has ended. Codes that draw there are refused, but an end
    // mark or the end of the data is accepted.
    uint64_t line;
    uint64_t x;
    uint64_t at;
};

// Walks the whole of the RLE data as a decoder would, checking it, and
// notes where each file line's codes begin: into starts when it is not null
// (count entries), else only counting them into *count. The same refusals as
// a decoder of the whole picture.
int WalkBmpRle(const BmpLayout& layout, const uint8_t* data, uint64_t size, BmpRleStart* starts, size_t* count,
               char* why, size_t why_size)
{
    const uint64_t width = static_cast<uint64_t>(layout.width);
    const uint64_t height = static_cast<uint64_t>(layout.height);
    const int four_bits = layout.form == kBmpRle4;
    RleWalk walk = {0, 0, 0};
    size_t noted = 0;
    // Called at the beginning and after each rise of walk.line, so a line gets at most one start
    // and the starts are in rising order, as StartOfRow needs. Lines beyond the picture are left
    // out.
    auto note_start = [&]() {
        if (walk.line >= height) return;
        if (starts) starts[noted] = {static_cast<uint32_t>(walk.line), static_cast<uint32_t>(walk.x), walk.at};
        ++noted;
    };
    note_start();
    for (;;) {
        // walk.at never passes size, so this unsigned difference cannot wrap; the checks further
        // down keep it so.
        if (size - walk.at < 2) {
            *count = noted;
            if (walk.line >= height) return 1;  // every row ended; the end mark is missing
            return Refuse(why, why_size, "the file is cut short: the RLE data ends in row %llu of %llu",
                          static_cast<unsigned long long>(walk.line + 1), static_cast<unsigned long long>(height));
        }
        uint32_t run = data[walk.at];
        uint32_t code = data[walk.at + 1];
        walk.at += 2;
        if (run > 0) {
            if (walk.line >= height) return Refuse(why, why_size, "the RLE data goes on past the last row");
            // A run past the right edge is not refused here; ConvertBmpRleRow cuts it off at the
            // width.
            walk.x += run;
            continue;
        }
        switch (code) {
        case 0:  // end of line
            walk.x = 0;
            ++walk.line;
            note_start();
            break;
        case 1:  // end of picture; rows not reached keep index 0
            *count = noted;
            return 1;
        case 2: {  // delta: right and up
            if (size - walk.at < 2) return Refuse(why, why_size, "the file is cut short inside an RLE delta");
            uint32_t right = data[walk.at];
            uint32_t up = data[walk.at + 1];
            walk.at += 2;
            // walk.x is compared first because a run may have carried it past width, and width -
            // walk.x would then wrap. At width 10 and x 7, a move of 3 is allowed and one of 4 is
            // refused.
            if (walk.x > width || right > width - walk.x || walk.line + up >= height)
                return Refuse(why, why_size, "an RLE delta leaves the picture");
            walk.x += right;
            walk.line += up;
            // A delta that stays on its line must not note a second start. After a move up, the
            // new start keeps the column, which need not be 0.
            if (up > 0) note_start();
            break;
        }
        default: {  // a literal run of `code` pixels, padded to 2 bytes
            // Five pixels take 5 bytes in RLE8, padded to 6, and 3 bytes in RLE4, padded to 4.
            uint64_t bytes = four_bits ? (code + 1) / 2 : code;
            uint64_t padded = bytes + bytes % 2;
            if (walk.line >= height) return Refuse(why, why_size, "the RLE data goes on past the last row");
            if (size - walk.at < bytes) return Refuse(why, why_size, "the file is cut short inside an RLE run");
            walk.x += code;
            // The padding byte may be missing when the data ends right after the run; stepping
            // over it regardless would put walk.at past size.
            walk.at += size - walk.at < padded ? bytes : padded;
            break;
        }
        }
    }
}

// The start of picture row `row` (0 the top), or null when no codes begin
// there: the starts come in file order, bottom line first.
const BmpRleStart* StartOfRow(const BmpLayout& layout, const BmpRleIndex& index, int32_t row)
{
    uint32_t line = static_cast<uint32_t>(layout.height - 1 - row);
    size_t low = 0;
    size_t high = index.count;
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        if (index.starts[middle].line < line) low = middle + 1;
        else high = middle;
    }
    return low < index.count && index.starts[low].line == line ? &index.starts[low] : nullptr;
}

}  // namespace

// Walks the data twice, first to check it and count the starts, then to store them in an array of
// just that size. After success the array belongs to *index and goes in FreeBmpRleIndex; after a
// refusal *index is zero and holds nothing.
int IndexBmpRle(const BmpLayout& layout, const uint8_t* data, uint64_t size, BmpRleIndex* index, char* why,
                size_t why_size)
{
    memset(index, 0, sizeof *index);
    size_t count = 0;
    if (BmpRowsStream(layout)) return Refuse(why, why_size, "the picture is not run-length encoded");
    if (!WalkBmpRle(layout, data, size, nullptr, &count, why, why_size)) return 0;
    // At most one start a code, so the index never outgrows the data.
    index->starts = static_cast<BmpRleStart*>(ImageioAlloc(count * sizeof(BmpRleStart)));
    if (count > 0 && !index->starts) return Refuse(why, why_size, "there is no memory for the RLE rows' index");
    // The result needs no check: the first walk accepted the same bytes, and storing the starts
    // does not change its path. The data must not change between the two walks.
    WalkBmpRle(layout, data, size, index->starts, &index->count, why, why_size);
    index->data_size = size;
    return 1;
}

// The offset counts from the start of the RLE data, not of the file. A return of 0 for a row
// inside the picture means that it has no codes and shows colour 0 throughout.
int BmpRleRowRange(const BmpLayout& layout, const BmpRleIndex& index, int32_t row, uint64_t* offset, uint64_t* bytes)
{
    if (row < 0 || row >= layout.height) return 0;
    const BmpRleStart* start = StartOfRow(layout, index, row);
    if (!start) return 0;
    // The next start in file order ends this row's codes, so the range includes the end of line or
    // the delta that leaves the row. The last start's range runs to the end of the data.
    const BmpRleStart* next = start + 1 < index.starts + index.count ? start + 1 : nullptr;
    *offset = start->offset;
    *bytes = (next ? next->offset : index.data_size) - start->offset;
    return 1;
}

// codes must begin at the offset BmpRleRowRange gave for this row, with size its byte count; null
// stands for a row without codes.
void ConvertBmpRleRow(const BmpLayout& layout, const BmpRleIndex& index, int32_t row, const uint8_t* codes,
                      uint64_t size, uint8_t* bgr)
{
    const uint64_t width = static_cast<uint64_t>(layout.width);
    const int four_bits = layout.form == kBmpRle4;
    // Pixels the codes skip, by a delta or an early end of line, keep this colour.
    for (uint64_t x = 0; x < width; ++x) PutIndex(layout, 0, bgr + 3 * x);
    const BmpRleStart* start = codes ? StartOfRow(layout, index, row) : nullptr;
    if (!start) return;
    // Not 0 when a delta entered the line partway along.
    uint64_t x = start->x;
    uint64_t at = 0;
    // The walk has checked the codes; the bounds are kept all the same.
    while (size - at >= 2) {
        uint32_t run = codes[at];
        uint32_t code = codes[at + 1];
        at += 2;
        if (run > 0) {
            // The test against width cuts off runs that pass the right edge, which the walk lets
            // through. In RLE4 the two halves of code alternate: a run of 5 with 0x1C draws 1, 12,
            // 1, 12, 1.
            for (uint32_t i = 0; i < run && x + i < width; ++i)
                PutIndex(layout, four_bits ? (i % 2 ? code & 15u : code >> 4) : code, bgr + 3 * (x + i));
            x += run;
            continue;
        }
        if (code == 0 || code == 1) return;  // end of line, end of picture
        if (code == 2) {
            // The column such a delta moves to is kept in the next start's x, so nothing is lost
            // by stopping here.
            if (size - at < 2 || codes[at + 1] > 0) return;  // a delta up leaves the row
            x += codes[at];
            at += 2;
            continue;
        }
        uint64_t bytes = four_bits ? (code + 1) / 2 : code;
        uint64_t padded = bytes + bytes % 2;
        if (size - at < bytes) return;
        for (uint32_t i = 0; i < code && x + i < width; ++i)
            PutIndex(layout,
                     four_bits ? (i % 2 ? codes[at + i / 2] & 15u : codes[at + i / 2] >> 4) : codes[at + i],
                     bgr + 3 * (x + i));
        x += code;
        // Steps over the padding as the walk does; any difference would put the reading of later
        // codes out of step.
        at += size - at < padded ? bytes : padded;
    }
}

void FreeBmpRleIndex(BmpRleIndex* index)
{
    ImageioFree(index->starts);
    // Leaves no pointer to the freed array, and a count of 0, with which StartOfRow finds no row.
    memset(index, 0, sizeof *index);
}

void BmpDpi(const BmpLayout& layout, double* dpi_x, double* dpi_y)
{
    // Both directions must be given; if either is zero or negative, both results are 0.0, which
    // stands for no resolution.
    int given = layout.x_pixels_per_metre > 0 && layout.y_pixels_per_metre > 0;
    *dpi_x = given ? DpiOfPixelsPerMetre(layout.x_pixels_per_metre) : 0.0;
    *dpi_y = given ? DpiOfPixelsPerMetre(layout.y_pixels_per_metre) : 0.0;
}

// The image keeps the pointer to bytes without copying them, so they must stay in place and
// unchanged until the last row is read. After a failure *image is zero and owns nothing.
int OpenBmpImage(const uint8_t* bytes, uint64_t size, BmpImage* image, char* why, size_t why_size)
{
    memset(image, 0, sizeof *image);
    BmpLayout layout;
    size_t head = static_cast<size_t>(size < kBmpHeadBytes ? size : kBmpHeadBytes);
    if (!ParseBmpHeaders(bytes, head, size, &layout, why, why_size)) return 0;
    uint64_t offset = 0;
    uint64_t data_size = 0;
    // For uncompressed layouts BmpRleDataRange returns 0 and the index stays empty.
    if (BmpRleDataRange(layout, &offset, &data_size) &&
        !IndexBmpRle(layout, bytes + offset, data_size, &image->rle, why, why_size))
        return 0;
    image->layout = layout;
    image->bytes = bytes;
    image->size = size;
    return 1;
}

// Returns 0 just for a row outside the picture; an RLE row without codes still succeeds. bgr needs
// room for 3 * width bytes.
int ReadBmpImageRow(const BmpImage& image, int32_t row, uint8_t* bgr)
{
    if (row < 0 || row >= image.layout.height) return 0;
    uint64_t offset = 0;
    uint64_t bytes = 0;
    if (!BmpRowsStream(image.layout)) {
        uint64_t data_offset = image.layout.pixel_offset;
        int has_codes = BmpRleRowRange(image.layout, image.rle, row, &offset, &bytes);
        // The row's offset counts from the RLE data, so the data's own place in the file is added.
        ConvertBmpRleRow(image.layout, image.rle, row, has_codes ? image.bytes + data_offset + offset : nullptr,
                         bytes, bgr);
        return 1;
    }
    if (!BmpRowFileRange(image.layout, row, &offset, &bytes)) return 0;
    ConvertBmpRow(image.layout, image.bytes + offset, bgr);
    return 1;
}

void CloseBmpImage(BmpImage* image)
{
    // Frees the index alone; the file's bytes remain the caller's.
    FreeBmpRleIndex(&image->rle);
}

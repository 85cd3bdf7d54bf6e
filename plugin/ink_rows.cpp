#include "plugin/ink_rows.h"

#include <cstring>

// Tiles are at least this long, so that short patterns make passes worth
// their set-up, and a tile with the fill and the image row stays in cache.
constexpr size_t kMinTileBytes = 1024;

// Gap before the fill and before the masks, a multiple of 64: rows of 3 ×
// width bytes are often a multiple of 4096 bytes apart, and the processor then
// takes a load from one for a store to the other (4K aliasing), which costs
// more than the pass.
constexpr size_t kStagger = 1088;

constexpr uint64_t kAlignment = 64;

static uint64_t GreatestCommonDivisor(uint64_t a, uint64_t b)
{
    while (b) {
        uint64_t rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

// A whole number of pattern widths of at least kMinTileBytes, a multiple of 64
// bytes too when that keeps it short, so that every tile of the image row
// starts where the tile of the mask does, on the same boundary.
static uint64_t TileBytes(int32_t width, int32_t pattern_width)
{
    uint64_t row_bytes = 3 * static_cast<uint64_t>(width);
    uint64_t period = 3 * static_cast<uint64_t>(pattern_width);
    uint64_t aligned_period = period / GreatestCommonDivisor(period, kAlignment) * kAlignment;
    if (aligned_period <= 4 * kMinTileBytes) period = aligned_period;
    uint64_t tile = period * ((kMinTileBytes + period - 1) / period);
    return tile < row_bytes ? tile : row_bytes;
}

static uint8_t* AlignUp(uint8_t* pointer)
{
    return pointer + (kAlignment - reinterpret_cast<uintptr_t>(pointer) % kAlignment) % kAlignment;
}

int InkRowsStorage(int32_t width, int32_t pattern_width, int32_t pattern_height, uint64_t* bytes)
{
    if (width < 0 || pattern_width < 1 || pattern_height < 1) return 0;
    uint64_t tile = TileBytes(width, pattern_width);
    uint64_t all_masks = tile * static_cast<uint64_t>(pattern_height);  // below 2^64
    int keep = all_masks <= kInkMaskCacheBytes;
    *bytes = kAlignment + kStagger + tile + kAlignment + kStagger +
             (keep ? all_masks + pattern_height : tile);
    return *bytes <= SIZE_MAX;
}

// Repeats the first `period` bytes of buffer over its first `length` bytes.
static void RepeatPeriod(uint8_t* buffer, size_t period, size_t length)
{
    size_t filled = period < length ? period : length;
    while (filled < length) {
        size_t copy = filled < length - filled ? filled : length - filled;
        memcpy(buffer + filled, buffer, copy);
        filled += copy;
    }
}

// The mask of one pattern row over a tile; 0 when the row has no ink across
// the image's width.
static int BuildMask(uint8_t* mask, size_t tile_bytes, const uint8_t* pattern_row,
                         int32_t pattern_width)
{
    size_t pixels = tile_bytes / 3 < static_cast<size_t>(pattern_width) ? tile_bytes / 3
                                                                         : static_cast<size_t>(pattern_width);
    size_t ink_pixels = 0;
    for (size_t p = 0; p < pixels; ++p) {
        uint8_t ink = pattern_row[3 * p] == 0;  // ink: blue byte 0
        uint8_t value = static_cast<uint8_t>(-ink);
        ink_pixels += ink;
        mask[3 * p] = value;
        mask[3 * p + 1] = value;
        mask[3 * p + 2] = value;
    }
    RepeatPeriod(mask, 3 * pixels, tile_bytes);
    return ink_pixels != 0;
}

static BlendFunction ChooseBlend();

void PrepareInkRows(InkRows& ink, uint8_t* storage, int32_t width, const PackedDib* pattern,
                    const uint8_t fill_bgr[3], uint8_t* scratch_row)
{
    int32_t pattern_width = 0, pattern_height = 0;
    uint32_t bits = 0;
    GetDibInfo(pattern, &pattern_width, &pattern_height, &bits);

    ink.row_bytes = 3 * static_cast<size_t>(width);
    ink.tile_bytes = static_cast<size_t>(TileBytes(width, pattern_width));
    ink.fill = AlignUp(storage) + kStagger;
    ink.masks = AlignUp(ink.fill + ink.tile_bytes) + kStagger;
    uint64_t all_masks = static_cast<uint64_t>(ink.tile_bytes) * static_cast<uint64_t>(pattern_height);
    ink.kept_rows = all_masks <= kInkMaskCacheBytes ? pattern_height : 0;
    ink.has_ink = ink.masks + (ink.kept_rows ? static_cast<size_t>(all_masks) : ink.tile_bytes);

    ink.blend = ChooseBlend();
    if (ink.tile_bytes > 0) {
        memcpy(ink.fill, fill_bgr, 3);
        RepeatPeriod(ink.fill, 3, ink.tile_bytes);
    }
    for (int32_t row = 0; row < ink.kept_rows; ++row) {
        ReadBgrRow(pattern, row, 0, pattern_width - 1, scratch_row);
        ink.has_ink[row] = static_cast<uint8_t>(BuildMask(ink.masks + static_cast<size_t>(row) * ink.tile_bytes, ink.tile_bytes,
                                   scratch_row, pattern_width));
    }
}

// row ^= (row ^ fill) & mask keeps the row's byte where the mask is 0 and takes
// the fill's where it is 0xFF. Sixteen bytes at a time; the compiler makes
// single instructions of it where the processor has them.
typedef uint8_t Bytes16 __attribute__((vector_size(16)));

static void Blend(uint8_t* row, const uint8_t* fill, const uint8_t* mask, size_t bytes)
{
    size_t k = 0;
    for (; k + 16 <= bytes; k += 16) {
        Bytes16 pixels, colour, under_ink;
        memcpy(&pixels, row + k, 16);
        memcpy(&colour, fill + k, 16);
        memcpy(&under_ink, mask + k, 16);
        pixels ^= (pixels ^ colour) & under_ink;
        memcpy(row + k, &pixels, 16);
    }
    for (; k < bytes; ++k) row[k] = static_cast<uint8_t>(row[k] ^ ((row[k] ^ fill[k]) & mask[k]));
}

#if defined(__x86_64__) || defined(__i386__)
typedef uint8_t Bytes32 __attribute__((vector_size(32)));

// The same, thirty-two bytes at a time, for processors that have AVX2.

__attribute__((target("avx2"))) static void BlendAvx2(uint8_t* row, const uint8_t* fill,
                                                      const uint8_t* mask, size_t bytes)
{
    size_t k = 0;
    for (; k + 32 <= bytes; k += 32) {
        Bytes32 pixels, colour, under_ink;
        memcpy(&pixels, row + k, 32);
        memcpy(&colour, fill + k, 32);
        memcpy(&under_ink, mask + k, 32);
        pixels ^= (pixels ^ colour) & under_ink;
        memcpy(row + k, &pixels, 32);
    }
    Blend(row + k, fill + k, mask + k, bytes - k);
}

static BlendFunction ChooseBlend()
{
    // Called explicitly: the plug-in has no start-up code that would do it.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? BlendAvx2 : Blend;
}
#else
static BlendFunction ChooseBlend() { return Blend; }
#endif

void ApplyInk(uint8_t* image_row, InkRows& ink, int32_t row, const uint8_t* pattern_row,
              int32_t pattern_width)
{
    const uint8_t* mask = ink.masks;
    int has_ink;
    if (ink.kept_rows) {
        mask += static_cast<size_t>(row) * ink.tile_bytes;
        has_ink = ink.has_ink[row];
    } else {
        has_ink = BuildMask(ink.masks, ink.tile_bytes, pattern_row, pattern_width);
    }
    if (!has_ink) return;
    for (size_t start = 0; start < ink.row_bytes; start += ink.tile_bytes) {
        size_t bytes = ink.row_bytes - start < ink.tile_bytes ? ink.row_bytes - start : ink.tile_bytes;
        ink.blend(image_row + start, ink.fill, mask, bytes);
    }
}

#include "plugin/ink_rows.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// Tiles are at least this long, so that short patterns make passes worth
// their set-up, and a tile with the image row stays in cache.
constexpr size_t kMinTileBytes = 1024;

// Gap before the masks, a multiple of 64: rows of 3 × width bytes are often a
// multiple of 4096 bytes apart, and the processor then takes a load from one
// for a store to the other (4K aliasing), which costs more than the pass.
constexpr size_t kGapBeforeMasks = 1088;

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

// The pattern pixels of a row that reach into the image, 3 bytes each.
static uint64_t PeriodBytes(int32_t width, int32_t pattern_width)
{
    return 3 * static_cast<uint64_t>(pattern_width < width ? pattern_width : width);
}

// A whole number of periods of at least kMinTileBytes, and a whole number of
// steps too when that keeps it short, so that each pass over a tile starts
// where the mask does; at most the row.
static uint64_t TileBytes(int32_t width, int32_t pattern_width)
{
    uint64_t row_bytes = 3 * static_cast<uint64_t>(width);
    uint64_t period = PeriodBytes(width, pattern_width);
    if (period == 0) return 0;
    uint64_t stepped_period = period / GreatestCommonDivisor(period, kInkStepBytes) * kInkStepBytes;
    if (stepped_period <= 4 * kMinTileBytes) period = stepped_period;
    uint64_t tile = period * ((kMinTileBytes + period - 1) / period);
    return tile < row_bytes ? tile : row_bytes;
}

static uint64_t RoundUp(uint64_t bytes) { return (bytes + kAlignment - 1) / kAlignment * kAlignment; }

static uint8_t* AlignUp(uint8_t* pointer)
{
    return pointer + (kAlignment - reinterpret_cast<uintptr_t>(pointer) % kAlignment) % kAlignment;
}

int InkRowsStorage(int32_t width, int32_t pattern_width, int32_t pattern_height, uint64_t* bytes)
{
    if (width < 0 || pattern_width < 1 || pattern_height < 1) return 0;
    uint64_t stride = RoundUp(TileBytes(width, pattern_width) + kInkStepBytes);
    uint64_t all_masks = stride * static_cast<uint64_t>(pattern_height);  // below 2^64
    int keep = all_masks <= kInkMaskCacheBytes;
    *bytes = kAlignment + kGapBeforeMasks + (keep ? all_masks + pattern_height : stride);
    return *bytes <= SIZE_MAX;
}

// Repeats the first `period` bytes of buffer over its first `length` bytes.
static void RepeatPeriod(uint8_t* buffer, size_t period, size_t length)
{
    if (period == 0) return;
    size_t filled = period < length ? period : length;
    while (filled < length) {
        size_t copy = filled < length - filled ? filled : length - filled;
        memcpy(buffer + filled, buffer, copy);
        filled += copy;
    }
}

static int BuildMaskPortable(uint8_t* mask, const uint8_t* pattern_row, size_t pixels)
{
    uint8_t any_ink = 0;
    for (size_t p = 0; p < pixels; ++p) {
        uint8_t value = static_cast<uint8_t>(-IsInkPixel(pattern_row + 3 * p));
        any_ink |= value;
        mask[3 * p] = value;
        mask[3 * p + 1] = value;
        mask[3 * p + 2] = value;
    }
    return any_ink != 0;
}

// The mask of one pattern row over a tile and the step after it; 0 when the
// row has no ink across the image's width.
static int BuildMaskTile(const InkRows& ink, uint8_t* mask, const uint8_t* pattern_row)
{
    int has_ink = ink.build_mask(mask, pattern_row, ink.period_bytes / 3);
    RepeatPeriod(mask, ink.period_bytes, ink.tile_bytes + kInkStepBytes);
    return has_ink;
}

static void SelectInkKernels(InkRows& ink);

void PrepareInkRows(InkRows& ink, uint8_t* storage, int32_t width, const PackedDib* pattern,
                    const uint8_t fill_bgr[3], uint8_t* scratch_row)
{
    int32_t pattern_width = 0, pattern_height = 0;
    uint32_t bits = 0;
    GetDibInfo(pattern, &pattern_width, &pattern_height, &bits);

    ink.row_bytes = 3 * static_cast<size_t>(width);
    ink.period_bytes = static_cast<size_t>(PeriodBytes(width, pattern_width));
    ink.tile_bytes = static_cast<size_t>(TileBytes(width, pattern_width));
    ink.mask_stride = static_cast<size_t>(RoundUp(ink.tile_bytes + kInkStepBytes));
    ink.masks = AlignUp(storage) + kGapBeforeMasks;
    uint64_t all_masks = static_cast<uint64_t>(ink.mask_stride) * static_cast<uint64_t>(pattern_height);
    ink.kept_rows = all_masks <= kInkMaskCacheBytes ? pattern_height : 0;
    ink.has_ink = ink.masks + (ink.kept_rows ? static_cast<size_t>(all_masks) : ink.mask_stride);
    SelectInkKernels(ink);
    ink.pattern_stride = static_cast<size_t>(StrideOf(24, pattern_width));
    ink.pattern_height = pattern_height;
    // A pattern larger than the masks that are kept does not stay near either.
    uint64_t pattern_bytes = static_cast<uint64_t>(ink.pattern_stride) * static_cast<uint64_t>(pattern_height);
    ink.pattern_to_fetch = pattern_bytes > kInkMaskCacheBytes ? pattern : nullptr;

    memcpy(ink.fill, fill_bgr, 3);
    RepeatPeriod(ink.fill, 3, kInkStepBytes);
    for (int32_t row = 0; row < ink.kept_rows; ++row) {
        ReadBgrRow(pattern, row, 0, pattern_width - 1, scratch_row);
        ink.has_ink[row] = static_cast<uint8_t>(
            BuildMaskTile(ink, ink.masks + static_cast<size_t>(row) * ink.mask_stride, scratch_row));
    }
}

// The row goes in passes that start on whole steps, each under one mask from
// wherever the tile has got to; a pass may run into the step kept after the
// tile, and the next one starts that far into the tile again. Gives the length
// of the pass from `start` and moves *offset on to where the next one begins.
static inline size_t NextPass(size_t tile_bytes, size_t row_bytes, size_t start, size_t* offset)
{
    size_t bytes = (tile_bytes + kInkStepBytes - *offset) / kInkStepBytes * kInkStepBytes;
    if (bytes > row_bytes - start) bytes = row_bytes - start;
    *offset = (*offset + bytes) % tile_bytes;
    return bytes;
}

// row ^= (row ^ fill) & mask keeps the row's byte where the mask is 0 and takes
// the fill's where it is 0xFF. The fill repeats every 3 bytes, so three
// vectors of it cover every position; they are read once a row and stay in
// registers, and only the row and the mask are read in the passes.
typedef uint8_t Bytes16 __attribute__((vector_size(16)));

static void BlendBytes(uint8_t* row, const uint8_t* fill, const uint8_t* mask, size_t bytes)
{
    for (size_t k = 0; k < bytes; ++k) row[k] = static_cast<uint8_t>(row[k] ^ ((row[k] ^ fill[k]) & mask[k]));
}

static void BlendPortable(uint8_t* row, const InkRows& ink, const uint8_t* mask)
{
    Bytes16 colour[3];
    memcpy(colour, ink.fill, sizeof colour);
    size_t offset = 0;
    for (size_t start = 0; start < ink.row_bytes;) {
        uint8_t* pass = row + start;
        const uint8_t* under = mask + offset;
        size_t bytes = NextPass(ink.tile_bytes, ink.row_bytes, start, &offset);
        size_t k = 0;
        for (; k + 48 <= bytes; k += 48)
            for (int v = 0; v < 3; ++v) {
                Bytes16 pixels, under_ink;
                memcpy(&pixels, pass + k + 16 * v, 16);
                memcpy(&under_ink, under + k + 16 * v, 16);
                pixels ^= (pixels ^ colour[v]) & under_ink;
                memcpy(pass + k + 16 * v, &pixels, 16);
            }
        BlendBytes(pass + k, ink.fill, under + k, bytes - k);
        start += bytes;
    }
}

void UsePortableInkKernels(InkRows& ink)
{
    ink.blend = BlendPortable;
    ink.build_mask = BuildMaskPortable;
}

#if defined(__x86_64__) || defined(__i386__)
// The same, thirty-two bytes at a time, for processors that have AVX2; one
// byte blend takes each byte from the fill where the mask's byte is 0xFF.
__attribute__((target("avx2"))) static void BlendAvx2(uint8_t* row, const InkRows& ink, const uint8_t* mask)
{
    __m256i colour[3];
    for (int v = 0; v < 3; ++v) colour[v] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ink.fill + 32 * v));
    size_t offset = 0;
    for (size_t start = 0; start < ink.row_bytes;) {
        uint8_t* pass = row + start;
        const uint8_t* under = mask + offset;
        size_t bytes = NextPass(ink.tile_bytes, ink.row_bytes, start, &offset);
        size_t k = 0;
        for (; k + kInkStepBytes <= bytes; k += kInkStepBytes)
            for (int v = 0; v < 3; ++v) {
                __m256i* pixels = reinterpret_cast<__m256i*>(pass + k + 32 * v);
                __m256i under_ink = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + k + 32 * v));
                _mm256_storeu_si256(pixels, _mm256_blendv_epi8(_mm256_loadu_si256(pixels), colour[v], under_ink));
            }
        BlendBytes(pass + k, ink.fill, under + k, bytes - k);
        start += bytes;
    }
}

// Sixteen pattern pixels (48 bytes) at a time: the blue bytes that are 0 are
// found with one compare per 16 bytes, and a shuffle copies each pixel's
// result over its three bytes. The three loads start on pixels 0, 5 and 10, so
// that every byte a shuffle needs lies in its own load.
__attribute__((target("avx2"))) static int BuildMaskAvx2(uint8_t* mask, const uint8_t* pattern_row,
                                                         size_t pixels)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i spread0 = _mm_setr_epi8(0, 0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15);
    const __m128i spread1 = _mm_setr_epi8(0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15);
    const __m128i spread2 = _mm_setr_epi8(0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15, 15);
    __m128i any_ink = zero;
    size_t p = 0;
    for (; p + 16 <= pixels; p += 16) {
        const uint8_t* in = pattern_row + 3 * p;
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 15));
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 30));
        a = _mm_shuffle_epi8(_mm_cmpeq_epi8(a, zero), spread0);
        b = _mm_shuffle_epi8(_mm_cmpeq_epi8(b, zero), spread1);
        c = _mm_shuffle_epi8(_mm_cmpeq_epi8(c, zero), spread2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mask + 3 * p), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mask + 3 * p + 16), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mask + 3 * p + 32), c);
        any_ink = _mm_or_si128(any_ink, _mm_or_si128(a, _mm_or_si128(b, c)));
    }
    int rest = BuildMaskPortable(mask + 3 * p, pattern_row + 3 * p, pixels - p);
    return rest | !_mm_testz_si128(any_ink, any_ink);
}

// When the pattern's period divides 96 or 192 bytes, so does the mask's: its
// vectors stay in registers beside the fill's, and the pass reads nothing but
// the row. The mask must hold 32 × Vectors bytes.
template <int Vectors>
__attribute__((target("avx2"))) static void BlendInRegistersAvx2(uint8_t* row, const InkRows& ink,
                                                                 const uint8_t* mask)
{
    __m256i colour[3], under_ink[Vectors];
    for (int v = 0; v < 3; ++v) colour[v] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ink.fill + 32 * v));
    for (int v = 0; v < Vectors; ++v) under_ink[v] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + 32 * v));
    size_t k = 0;
    for (; k + 32 * Vectors <= ink.row_bytes; k += 32 * Vectors)
        for (int v = 0; v < Vectors; ++v) {
            __m256i* pixels = reinterpret_cast<__m256i*>(row + k + 32 * v);
            _mm256_storeu_si256(pixels, _mm256_blendv_epi8(_mm256_loadu_si256(pixels), colour[v % 3], under_ink[v]));
        }
    // The fill is held for one step: a longer rest goes a step at a time.
    size_t mask_at = 0;
    for (; k + kInkStepBytes <= ink.row_bytes; k += kInkStepBytes, mask_at += kInkStepBytes)
        for (int v = 0; v < 3; ++v) {
            __m256i* pixels = reinterpret_cast<__m256i*>(row + k + 32 * v);
            _mm256_storeu_si256(pixels, _mm256_blendv_epi8(_mm256_loadu_si256(pixels), colour[v],
                                                           under_ink[mask_at / 32 + v]));
        }
    BlendBytes(row + k, ink.fill, mask + mask_at, ink.row_bytes - k);
}

static void SelectInkKernels(InkRows& ink)
{
    // Called explicitly: the plug-in has no start-up code that would do it.
    __builtin_cpu_init();
    int avx2 = __builtin_cpu_supports("avx2");
    size_t period = ink.period_bytes;
    if (!avx2)
        ink.blend = BlendPortable;
    else if (period && kInkStepBytes % period == 0 && ink.row_bytes >= kInkStepBytes)
        ink.blend = BlendInRegistersAvx2<3>;
    else if (period && 2 * kInkStepBytes % period == 0 && ink.row_bytes >= 2 * kInkStepBytes)
        ink.blend = BlendInRegistersAvx2<6>;
    else
        ink.blend = BlendAvx2;
    ink.build_mask = avx2 ? BuildMaskAvx2 : BuildMaskPortable;
}
#else
static void SelectInkKernels(InkRows& ink) { UsePortableInkKernels(ink); }
#endif

void FetchPatternRowAhead(const InkRows& ink, int32_t row)
{
    if (!ink.pattern_to_fetch) return;
    // Rows are stored bottom-up after the header, as ReadBgrRow reads them.
    const uint8_t* start = ink.pattern_to_fetch + kInfoHeaderSize +
                           static_cast<size_t>(ink.pattern_height - 1 - row) * ink.pattern_stride;
    for (size_t k = 0; k < ink.period_bytes; k += 64) __builtin_prefetch(start + k, 0, 2);
}

void ApplyInk(uint8_t* image_row, const InkRows& ink, int32_t row, const uint8_t* pattern_row)
{
    const uint8_t* mask = ink.masks;
    if (ink.kept_rows) {
        mask += static_cast<size_t>(row) * ink.mask_stride;
        if (!ink.has_ink[row]) return;
    } else if (!BuildMaskTile(ink, ink.masks, pattern_row)) {
        return;
    }
    ink.blend(image_row, ink, mask);
}

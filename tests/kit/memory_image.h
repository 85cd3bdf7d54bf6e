// The image the host side of a filter run holds in memory, and what the
// plug-in did to it. Each platform's row callbacks and progress window bind to
// one of these and copy rows through the helpers here. Header-only, standard
// C++ only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kit {

// One row callback as the plug-in made it.
struct RowCall {
    char kind;  // 'r' read, 'w' write
    int32_t row, x_first, x_last, extra;
    const uint8_t* buffer;
};

// One progress message to the host window.
struct ProgressMessage {
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
    size_t calls_before;  // how many row callbacks had come before it
};

inline bool operator==(const ProgressMessage& a, const ProgressMessage& b)
{
    return a.message == b.message && a.wparam == b.wparam && a.lparam == b.lparam &&
           a.calls_before == b.calls_before;
}

struct MemoryImage {
    int32_t width = 0;
    int32_t height = 0;
    // Rows top to bottom, 3 bytes a pixel, blue first, without padding; row 0
    // begins at pixels[first_row_at] (0 unless the rows were aligned).
    std::vector<uint8_t> pixels;
    size_t first_row_at = 0;
    int32_t reads = 0;
    int32_t writes = 0;
    std::vector<RowCall> calls;              // kept by callbacks that log each call
    std::vector<ProgressMessage> messages;   // kept by host windows that log
};

// An image of that size whose bytes all differ from their neighbours, so that
// a pixel written to the wrong place shows; everything recorded is cleared.
// With an alignment, row 0 starts at an address that is a multiple of it, as a
// host's large allocations do.
inline void FillImage(MemoryImage& image, int32_t width, int32_t height, size_t alignment = 1)
{
    image = MemoryImage();
    image.width = width;
    image.height = height;
    const size_t bytes = 3 * static_cast<size_t>(width) * static_cast<size_t>(height);
    image.pixels.resize(bytes + alignment - 1);
    const uintptr_t start = reinterpret_cast<uintptr_t>(image.pixels.data());
    image.first_row_at = (alignment - start % alignment) % alignment;
    image.pixels.resize(image.first_row_at + bytes);
    for (size_t i = 0; i < bytes; ++i) image.pixels[image.first_row_at + i] = static_cast<uint8_t>(1 + i % 251);
}

inline size_t RowBytesOf(const MemoryImage& image) { return 3 * static_cast<size_t>(image.width); }

// Row `row` of the image; null for a row outside it or past the pixels held
// (a test may set a width or height the pixels do not have).
inline uint8_t* RowOf(MemoryImage& image, int32_t row)
{
    if (row < 0 || row >= image.height || image.width <= 0) return nullptr;
    // In 64 bits, so that nothing wraps in a 32-bit build.
    const uint64_t row_bytes = 3 * static_cast<uint64_t>(image.width);
    const uint64_t end = image.first_row_at + row_bytes * (static_cast<uint64_t>(row) + 1);
    if (end > image.pixels.size()) return nullptr;
    return image.pixels.data() + static_cast<size_t>(end - row_bytes);
}

// What a host's read callback does: row `row` into buffer. Counted in reads;
// a row outside the image copies nothing and gives 0.
inline int CopyRowToBuffer(MemoryImage& image, int32_t row, uint8_t* buffer)
{
    ++image.reads;
    const uint8_t* pixels = RowOf(image, row);
    if (!pixels) return 0;
    memcpy(buffer, pixels, RowBytesOf(image));
    return 1;
}

// What a host's write callback does: buffer into row `row`. Counted in writes.
inline int CopyBufferToRow(MemoryImage& image, int32_t row, const uint8_t* buffer)
{
    ++image.writes;
    uint8_t* pixels = RowOf(image, row);
    if (!pixels) return 0;
    memcpy(pixels, buffer, RowBytesOf(image));
    return 1;
}

// The logged calls as kind and row in order, "r0 w0 r1 w1", to compare with a
// written-out sequence.
inline std::string CallOrderOf(const MemoryImage& image)
{
    std::string order;
    for (const RowCall& call : image.calls) {
        if (!order.empty()) order += ' ';
        order += call.kind + std::to_string(call.row);
    }
    return order;
}

// Each of `height` rows read, then written, top to bottom, in that form.
inline std::string EveryRowInTurn(int32_t height)
{
    std::string order;
    for (int32_t row = 0; row < height; ++row)
        order += (row ? " r" : "r") + std::to_string(row) + " w" + std::to_string(row);
    return order;
}

}  // namespace kit

// The host's two windows onto its files: the write buffer that gathers the
// image writers' writes (the file comes out as the writes made it, in few
// large writes, and a failed write fails everything after it), and the
// sliding window over the input file (the bytes asked for, from few small
// views, never beyond the file).
#include "host/codecs/file_window.h"
#include "host/rows/write_buffer.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace {

Bytes Pattern(size_t size, uint32_t seed)
{
    Bytes bytes(size);
    std::mt19937 random(seed);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    return bytes;
}

// A 24-bit BMP file's writes as the writer makes them: the headers, then the
// rows top to bottom, each at its place in the bottom-up file.
struct RowWrites {
    size_t head;
    size_t stride;
    size_t rows;
};

TEST(WriteBuffer, RowsStoredBottomUpAndAppendedChunksComeOutWhole)
{
    const struct Case {
        const char* label;
        RowWrites layout;
    } cases[] = {
        {"1: rows of a few bytes", {54, 8, 1000}},
        {"2: rows of 96 KiB (32768 pixels), many buffers full", {54, 98304, 200}},
        {"3: rows larger than half the buffer go straight to the file", {54, (size_t{5} << 20) / 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const RowWrites& layout = c.layout;
        Bytes expected = Pattern(layout.head + layout.stride * layout.rows, 7);
        PositionedFile file;
        WriteBuffer buffer;
        ASSERT_EQ(BeginWriteBuffer(PositionedWrite, PositionedRead, &file, &buffer), 1);
        ASSERT_EQ(BufferedWriteAt(&buffer, 0, expected.data(), layout.head), 1);
        for (size_t row = 0; row < layout.rows; ++row) {
            uint64_t offset = layout.head + (layout.rows - 1 - row) * layout.stride;
            ASSERT_EQ(BufferedWriteAt(&buffer, offset, expected.data() + offset, layout.stride), 1);
        }
        ASSERT_EQ(FlushWriteBuffer(&buffer), 1);
        EndWriteBuffer(&buffer);
        EXPECT_TRUE(file.bytes == expected);
        // The header, the first row (placed before the direction showed), then
        // one write per buffer full.
        size_t total = layout.stride * layout.rows;
        int most = layout.stride > kWriteBufferBytes / 2
                       ? 1 + static_cast<int>(layout.rows)
                       : 3 + static_cast<int>(total / (kWriteBufferBytes - kWriteBufferBytes % layout.stride));
        EXPECT_LE(file.writes, most);
    }

    // Appended chunks of every size, as the PNG writer hands them over.
    Bytes expected = Pattern(size_t{9} << 20, 8);
    PositionedFile file;
    WriteBuffer buffer;
    ASSERT_EQ(BeginWriteBuffer(PositionedWrite, PositionedRead, &file, &buffer), 1);
    std::mt19937 random(3);
    for (size_t at = 0; at < expected.size();) {
        size_t size = std::min<size_t>(expected.size() - at, random() % 3 == 0 ? random() % (3 << 20) : random() % 64);
        ASSERT_EQ(BufferedAppend(&buffer, expected.data() + at, size), 1);
        at += size;
    }
    ASSERT_EQ(FlushWriteBuffer(&buffer), 1);
    EndWriteBuffer(&buffer);
    EXPECT_TRUE(file.bytes == expected);
}

TEST(WriteBuffer, WritesAnywhereComeOutAsWrittenInOrder)
{
    // Forward and backward runs, jumps, and writes over earlier ones: the
    // file must hold what a plain file written in the same order holds, and
    // reading back in between (as the TIFF writer does) gives what was
    // written so far, gathered or not.
    std::mt19937 random(11);
    const size_t file_size = size_t{12} << 20;
    Bytes expected(file_size, 0);
    PositionedFile file;
    file.bytes.assign(file_size, 0);
    WriteBuffer buffer;
    ASSERT_EQ(BeginWriteBuffer(PositionedWrite, PositionedRead, &file, &buffer), 1);
    uint64_t offset = 0;
    for (int step = 0; step < 4000; ++step) {
        size_t size = 1 + random() % 20000;
        switch (random() % 4) {
        case 0: offset = random() % (file_size - size); break;  // a jump
        case 1: break;                                          // the same place again
        case 2: offset = offset >= size ? offset - size : 0; break;
        default: offset = std::min<uint64_t>(offset + size, file_size - size); break;
        }
        Bytes data = Pattern(size, static_cast<uint32_t>(step));
        memcpy(expected.data() + offset, data.data(), size);
        ASSERT_EQ(BufferedWriteAt(&buffer, offset, data.data(), size), 1) << "step " << step;
        if (step % 97 == 0) {
            uint64_t at = random() % (file_size - 4096);
            Bytes back(4096);
            ASSERT_EQ(BufferedReadAt(&buffer, at, back.data(), back.size()), 1) << "step " << step;
            EXPECT_TRUE(std::equal(back.begin(), back.end(), expected.begin() + static_cast<long>(at))) << "step " << step;
        }
    }
    ASSERT_EQ(FlushWriteBuffer(&buffer), 1);
    EndWriteBuffer(&buffer);
    EXPECT_TRUE(file.bytes == expected);
}

TEST(WriteBuffer, AFailedWriteFailsEveryLaterWriteAndTheFlush)
{
    const Bytes data = Pattern(size_t{3} << 20, 5);
    for (int fail_at : {0, 1, 2}) {
        SCOPED_TRACE(fail_at);
        PositionedFile file;
        file.fail_at = fail_at;
        WriteBuffer buffer;
        ASSERT_EQ(BeginWriteBuffer(PositionedWrite, PositionedRead, &file, &buffer), 1);
        int failures = 0;
        for (int chunk = 0; chunk < 8; ++chunk) failures += !BufferedAppend(&buffer, data.data(), data.size());
        EXPECT_GT(failures, 0);
        EXPECT_EQ(FlushWriteBuffer(&buffer), 0);
        int writes = file.writes;
        EXPECT_EQ(BufferedAppend(&buffer, data.data(), 10), 0);
        EXPECT_EQ(FlushWriteBuffer(&buffer), 0);
        EXPECT_EQ(file.writes, writes) << "nothing is written after a failure";
        EndWriteBuffer(&buffer);
    }
}

}  // namespace

// The input file in memory, behind the platform's mapping calls that
// file_window.cpp uses: every view is checked to lie within the file and to
// start on the alignment, and counted.
struct InputFile {
    Bytes bytes;
    uint64_t alignment = 65536;
    int views = 0;
    size_t largest_view = 0;
    int bad_views = 0;
    Bytes view;  // a copy, so that a read past the view is a read past this block
};

int OpenInputFile(const char*, InputFile**, uint64_t*, int*, char (&why)[kReasonSize])
{
    return SetReason(why, "not used here");
}

int ReadInputStream(InputFile*, uint8_t*, size_t, size_t*, char (&why)[kReasonSize])
{
    return SetReason(why, "not used here");
}

uint64_t InputViewAlignment(const InputFile* file) { return file->alignment; }

const uint8_t* MapInputView(InputFile* file, uint64_t offset, size_t bytes, char (&why)[kReasonSize])
{
    file->views += 1;
    file->largest_view = std::max(file->largest_view, bytes);
    if (offset % file->alignment != 0 || bytes == 0 || offset + bytes > file->bytes.size()) {
        file->bad_views += 1;
        SetReason(why, "bad view");
        return nullptr;
    }
    file->view.assign(file->bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                      file->bytes.begin() + static_cast<std::ptrdiff_t>(offset + bytes));
    return file->view.data();
}

void CloseInputFile(InputFile*) {}

namespace {

TEST(FileWindow, RowsReadEitherWayComeFromFewViewsWithinTheFile)
{
    const struct Case {
        const char* label;
        size_t head, stride, rows;
        int bottom_up;
    } cases[] = {
        {"1: bottom-up rows, read from the top row down", 54, 24576, 1500, 1},
        {"2: top-down rows", 54, 24576, 1500, 0},
        {"3: rows larger than the window", 1078, 9 << 20, 3, 1},
        {"4: a file smaller than the window", 54, 112, 23, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        InputFile file;
        file.bytes = Pattern(c.head + c.stride * c.rows, 9);
        FileWindow window;
        BeginFileWindow(&file, file.bytes.size(), &window);
        char why[kReasonSize] = "";
        const uint8_t* head = FileWindowBytes(&window, 0, c.head, why);
        ASSERT_NE(head, nullptr) << why;
        EXPECT_EQ(memcmp(head, file.bytes.data(), c.head), 0);
        for (size_t row = 0; row < c.rows; ++row) {
            uint64_t offset = c.head + (c.bottom_up ? c.rows - 1 - row : row) * c.stride;
            const uint8_t* bytes = FileWindowBytes(&window, offset, c.stride, why);
            ASSERT_NE(bytes, nullptr) << "row " << row << ": " << why;
            ASSERT_EQ(memcmp(bytes, file.bytes.data() + offset, c.stride), 0) << "row " << row;
        }
        EXPECT_EQ(file.bad_views, 0);
        EXPECT_LE(file.largest_view, std::max<size_t>(kFileWindowBytes, c.stride + file.alignment) + file.alignment);
        // One view per window full, and the two placed before the direction showed.
        size_t per_view = std::max<size_t>(1, (kFileWindowBytes - file.alignment) / c.stride);
        EXPECT_LE(file.views, static_cast<int>(3 + c.rows / per_view));
        CloseFileWindow(&window);
    }
}

TEST(FileWindow, RangesBeyondTheFileAreRefusedWithoutAView)
{
    InputFile file;
    file.bytes = Pattern(100000, 4);
    FileWindow window;
    BeginFileWindow(&file, file.bytes.size(), &window);
    const struct {
        uint64_t offset, bytes;
    } ranges[] = {
        {99999, 2},                    // 1: one byte past the end
        {100000, 1},                   // 2: starting at the end
        {UINT64_MAX - 1, 4},           // 3: wrapping around
        {0, 0},                        // 4: nothing
        {0, uint64_t{1} << 40},        // 5: far larger than the file
    };
    for (const auto& range : ranges) {
        char why[kReasonSize] = "";
        EXPECT_EQ(FileWindowBytes(&window, range.offset, range.bytes, why), nullptr) << range.offset;
        EXPECT_NE(why[0], '\0');
    }
    EXPECT_EQ(file.views, 0);
    char why[kReasonSize] = "";
    const uint8_t* last = FileWindowBytes(&window, 99999, 1, why);
    ASSERT_NE(last, nullptr) << why;
    EXPECT_EQ(*last, file.bytes[99999]);
    CloseFileWindow(&window);
}

}  // namespace

// Image file bytes through the codec layer's readers, as both hosts read a
// file: told by its first bytes, read as a mapped file and as a stream, every
// row (or, for large pictures, the first and the last ones) in the reader's
// pixels, within a memory limit and strict or not. Whatever the bytes,
// nothing is read outside them, no row is written past its end, and a reader
// that refuses a file says why.
#include "fuzz/fuzz_support.h"
#include "host/codecs/image_reader.h"

#include <cstring>
#include <vector>

// The input file the readers open, over the bytes the fuzzer gives: the
// platform's input files have this form (host/platform/input_file.h).
struct InputFile {
    const uint8_t* bytes;
    size_t size;
    int mapped;
    size_t position;  // a stream's
    std::vector<uint8_t> view;  // a copy, so that a read past the view is a read past this block
};

namespace {

struct FuzzedFile {
    const uint8_t* bytes;
    size_t size;
    int mapped;
};

FuzzedFile fuzzed_file;

// Pictures larger than this are read in part; a reader holds at most this much.
constexpr uint64_t kPixelsReadWhole = 1u << 16;
constexpr int32_t kEdgeRows = 16;
constexpr uint64_t kReadingMemory = uint64_t{64} << 20;
constexpr uint8_t kGuard = 0xE7;

void ReadRows(InputImage* image)
{
    const ImageHeader& header = image->header;
    Require(header.width >= 1 && header.height >= 1, "an open picture has a size");
    Require(header.pixels.channels >= 1 && header.pixels.channels <= 4, "its pixels have 1 to 4 channels");
    Require(header.pixels.bits == 8 || header.pixels.bits == 16, "its samples have 8 or 16 bits");
    const size_t row_bytes = RowBytes(header.pixels, header.width);
    if (row_bytes > kPixelsReadWhole * 8) return;
    std::vector<uint8_t> row(row_bytes + 1, 0);
    const uint64_t pixels = static_cast<uint64_t>(header.width) * static_cast<uint64_t>(header.height);
    char why[kReasonSize];
    const int read_in_part = pixels > kPixelsReadWhole;
    for (int32_t y = 0; y < header.height; ++y) {
        // The rows between the edges are passed over in one step: a header
        // may claim billions of them.
        if (read_in_part && y == kEdgeRows && y < header.height - kEdgeRows) y = header.height - kEdgeRows;
        row[row_bytes] = kGuard;
        why[0] = '\0';
        if (!ReadInputImageRow(image, y, row.data(), why)) {
            Require(why[0] != '\0', "a failed row says why");
            Require(ReadInputImageRow(image, y, row.data(), why) == 0, "after a failure every row fails");
            return;
        }
        Require(row[row_bytes] == kGuard, "nothing written past the row");
    }
}

void ReadFile(int mapped, int strict)
{
    fuzzed_file.mapped = mapped;
    ImageReading rules = {};
    rules.max_memory = kReadingMemory;
    rules.strict = strict;
    InputImage image;
    char why[kReasonSize] = "";
    if (!OpenInputImage("fuzzed", rules, &image, why)) {
        Require(why[0] != '\0', "a refused file says why");
        return;
    }
    ReadRows(&image);
    // A page further on, where the file has pages.
    if (image.header.pages > 1 && SelectInputPage(&image, image.header.pages - 1, why)) ReadRows(&image);
    CloseInputImage(&image);
}

}  // namespace

int OpenInputFile(const char*, InputFile** file, uint64_t* size, int* mapped, char (&why)[kReasonSize])
{
    *file = new InputFile();
    (*file)->bytes = fuzzed_file.bytes;
    (*file)->size = fuzzed_file.size;
    (*file)->mapped = fuzzed_file.mapped;
    *size = fuzzed_file.mapped ? fuzzed_file.size : 0;
    *mapped = fuzzed_file.mapped;
    (void)why;
    return 1;
}

// The readers open files by name here, never "-".
int OpenStandardInput(InputFile**, uint64_t*, int*, char (&why)[kReasonSize])
{
    return SetReason(why, "no standard input here");
}

uint64_t InputViewAlignment(const InputFile*) { return 4096; }

const uint8_t* MapInputView(InputFile* file, uint64_t offset, size_t bytes, char (&why)[kReasonSize])
{
    Require(file->mapped, "a stream is never mapped");
    Require(offset % 4096 == 0 && bytes > 0 && offset <= file->size && bytes <= file->size - offset,
            "views lie within the file and begin aligned");
    file->view.assign(file->bytes + offset, file->bytes + offset + bytes);
    (void)why;
    return file->view.data();
}

int ReadInputStream(InputFile* file, uint8_t* buffer, size_t bytes, size_t* got, char (&)[kReasonSize])
{
    Require(!file->mapped, "a mapped file is not read as a stream");
    // A pipe gives what it has, a few bytes at a time now and then.
    size_t left = file->size - file->position;
    size_t step = bytes < left ? bytes : left;
    if (step > 7 && file->position % 3 == 0) step = 7;
    memcpy(buffer, file->bytes + file->position, step);
    file->position += step;
    *got = step;
    return 1;
}

void CloseInputFile(InputFile* file) { delete file; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzed_file = {data, size, 1};
    ReadFile(1, 0);
    ReadFile(1, 1);
    ReadFile(0, 0);
    return 0;
}

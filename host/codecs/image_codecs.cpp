// Format detection and the switch that hands each call to its format's file.
#include "host/codecs/image_codecs.h"

#include "host/codecs/codec_parts.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

const char* NativeFormatName(NativeFormat format)
{
    // No default label, so a compiler can warn when a new format lacks a case; any other value
    // falls out to the return below.
    switch (format) {
    case kNativeFormatBmp: return "BMP";
    case kNativeFormatPng: return "PNG";
    case kNativeFormatJpeg: return "JPEG";
    case kNativeFormatTiff: return "TIFF";
    case kNativeFormatUnknown: break;
    }
    return "unknown";
}

// Returns 0, the failure value of the functions here, so a caller can set the reason and fail in
// one statement. Text longer than the reason's 256 bytes is cut and stays NUL-terminated. System
// texts go in through "%s", because a percent sign in them must not be read as a format.
int SetReason(NativeReason* reason, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(reason->text, sizeof reason->text, format, arguments);
    va_end(arguments);
    return 0;
}

// Lowers the first letter only when the second is not a capital, so "Not a file" becomes "not a
// file" while "PNG error" keeps its abbreviation. An empty text stops at the first test, before
// text[1] is read.
void LowerFirstLetter(char* text)
{
    auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
    if (capital(text[0]) && !capital(text[1])) text[0] = static_cast<char>(text[0] - 'A' + 'a');
}

const char* DescribeErrno(int error)
{
    switch (error) {
    case ENOENT: return "file not found";
    case ENOTDIR: return "a part of its path is not a folder";
    case EACCES:
    case EPERM: return "access denied";
    case EISDIR: return "it is a folder";
    case ENOSPC: return "the disk is full";
    case EDQUOT: return "the disk quota is used up";
    case EROFS: return "the file system is read-only";
    case EIO: return "an input/output error";
    case ENAMETOOLONG: return "the path is too long";
    // strerror may reuse its buffer on a later call, so the result has to be copied at once, as
    // SetReason does.
    default: return strerror(error);
    }
}

// fopen in "wb" mode creates a missing file, so ENOENT here points to the folder rather than to
// the file.
const char* DescribeWriteErrno(int error)
{
    return error == ENOENT ? "its folder does not exist" : DescribeErrno(error);
}

int OpenFileForReading(const char* path, FILE** file, NativeReason* reason)
{
    *file = fopen(path, "rb");
    if (!*file) return SetReason(reason, "%s", DescribeErrno(errno));
    return 1;
}

int OpenFileForWriting(const char* path, FILE** file, NativeReason* reason)
{
    *file = fopen(path, "wb");
    if (!*file) return SetReason(reason, "%s", DescribeWriteErrno(errno));
    return 1;
}

// Buffered bytes may reach the disk only here, so a full disk can first show at the flush or the
// close. The file is closed on every path, and the first error is the one reported.
int CloseWrittenFile(FILE* file, NativeReason* reason)
{
    // Cleared so that a code left by some earlier call is not reported. ferror can also report a
    // write that failed long before, whose errno is gone; error is then 0 and EIO stands in for it
    // below.
    errno = 0;
    int failed = fflush(file) != 0 || ferror(file);
    // Saved before fclose, which may change errno.
    int error = errno;
    if (fclose(file) != 0 && !failed) {
        failed = 1;
        error = errno;
    }
    if (failed) return SetReason(reason, "%s", DescribeWriteErrno(error ? error : EIO));
    return 1;
}

// Takes 64-bit values so that a size from a file header can be compared before it is narrowed to
// the int32_t fields.
int CheckImageSize(uint64_t width, uint64_t height, NativeReason* reason)
{
    if (width == 0 || height == 0 || width > kMaxNativeWidth || height > kMaxNativeHeight)
        return SetReason(reason, "its size %llu x %llu is not supported",
                         static_cast<unsigned long long>(width), static_cast<unsigned long long>(height));
    return 1;
}

// An inch is 0.0254 m, so 3780 pixels per metre give 96.012 dpi.
double DpiFromPerMetre(double per_metre)
{
    return per_metre * 0.0254;
}

double DpiFromPerCentimetre(double per_centimetre)
{
    return per_centimetre * 2.54;
}

// NaN fails both comparisons, so it gets the default just as zero, negative and infinite values
// do.
double UsableDpi(double dpi)
{
    return dpi > 0.0 && dpi < 1e9 ? dpi : kDefaultDpi;
}

// Works in place and is its own inverse: the same call turns RGB into BGR and BGR into RGB. The
// row must hold 3 × pixels bytes.
void SwapRedAndBlue(uint8_t* row, size_t pixels)
{
    for (size_t x = 0; x < pixels; ++x, row += 3) {
        uint8_t red = row[0];
        row[0] = row[2];
        row[2] = red;
    }
}

// The signatures at the start of each format's files.
static NativeFormat FormatOfFirstBytes(const uint8_t* bytes, size_t count)
{
    static const uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static const uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
    // Classic TIFF (42) and BigTIFF (43), in either byte order.
    static const uint8_t kTiffIntel[] = {'I', 'I', 42, 0};
    static const uint8_t kTiffMotorola[] = {'M', 'M', 0, 42};
    static const uint8_t kBigTiffIntel[] = {'I', 'I', 43, 0};
    static const uint8_t kBigTiffMotorola[] = {'M', 'M', 0, 43};
    auto starts_with = [&](const uint8_t* signature, size_t length) {
        // The length is tested first, so a file shorter than a signature is never compared past
        // the bytes that were read.
        return count >= length && memcmp(bytes, signature, length) == 0;
    };
    if (starts_with(kPng, sizeof kPng)) return kNativeFormatPng;
    if (starts_with(kJpeg, sizeof kJpeg)) return kNativeFormatJpeg;
    if (starts_with(kTiffIntel, 4) || starts_with(kTiffMotorola, 4) || starts_with(kBigTiffIntel, 4) ||
        starts_with(kBigTiffMotorola, 4))
        return kNativeFormatTiff;
    // Two letters are the weakest evidence of the four formats, so they are tested after the
    // longer signatures.
    if (count >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return kNativeFormatBmp;
    return kNativeFormatUnknown;
}

int DetectNativeFormat(const char* path, NativeFormat* format, NativeReason* reason)
{
    *format = kNativeFormatUnknown;
    FILE* file = nullptr;
    if (!OpenFileForReading(path, &file, reason)) return 0;
    // Eight bytes cover the longest signature tested, PNG's. A shorter file is no error in itself:
    // count tells FormatOfFirstBytes how much there is.
    uint8_t bytes[8];
    size_t count = fread(bytes, 1, sizeof bytes, file);
    // errno is taken before fclose can overwrite it.
    int error = ferror(file) ? errno : 0;
    fclose(file);
    if (error) return SetReason(reason, "%s", DescribeErrno(error));
    if (count == 0) return SetReason(reason, "the file is empty");
    *format = FormatOfFirstBytes(bytes, count);
    if (*format == kNativeFormatUnknown)
        return SetReason(reason, "not an image format this system can decode (PNG, JPEG, BMP or TIFF)");
    return 1;
}

int OpenNativeInput(const char* path, NativeInput* input, NativeReason* reason)
{
    // Zeroed before anything can fail, so that CloseNativeInput finds format unknown and does
    // nothing after an early return.
    memset(input, 0, sizeof *input);
    NativeFormat format = kNativeFormatUnknown;
    if (!DetectNativeFormat(path, &format, reason)) return 0;
    input->format = format;
    int ok = 0;
    // Each opener gets the path, not the file detection has already closed. ok stays 0 for BMP,
    // which is recognised but refused here.
    switch (format) {
    case kNativeFormatPng: ok = OpenPngInput(path, input, reason); break;
    case kNativeFormatJpeg: ok = OpenJpegInput(path, input, reason); break;
    case kNativeFormatTiff: ok = OpenTiffInput(path, input, reason); break;
    case kNativeFormatBmp: SetReason(reason, "a BMP file is read only from a regular file (not a pipe or a device)"); break;
    case kNativeFormatUnknown: break;
    }
    // This also drops the reader pointers, so an opener that fails must release what it allocated
    // before it returns.
    if (!ok) memset(input, 0, sizeof *input);
    return ok;
}

int ReadNativeRow(NativeInput* input, uint8_t* row, NativeReason* reason)
{
    // The two refusals differ: a failure is lasting, while asking for a row too many leaves the
    // input's state as it was.
    if (input->failed) return SetReason(reason, "an earlier row could not be read");
    if (input->rows_read >= input->height) return SetReason(reason, "every row has been read");
    int ok = 0;
    switch (input->format) {
    case kNativeFormatPng: ok = ReadPngRow(input, row, reason); break;
    case kNativeFormatJpeg: ok = ReadJpegRow(input, row, reason); break;
    case kNativeFormatTiff: ok = ReadTiffRow(input, row, reason); break;
    case kNativeFormatBmp:
    case kNativeFormatUnknown: SetReason(reason, "the input is not open"); break;
    }
    // The count moves after the reader returns, so during the call rows_read is the zero-based
    // index of the row being read.
    if (ok) ++input->rows_read;
    else input->failed = 1;
    return ok;
}

void CloseNativeInput(NativeInput* input)
{
    // The format selects which reader is released. The memset below sets it to unknown, so a
    // second close does nothing.
    switch (input->format) {
    case kNativeFormatPng: ClosePngInput(input); break;
    case kNativeFormatJpeg: CloseJpegInput(input); break;
    case kNativeFormatTiff: CloseTiffInput(input); break;
    case kNativeFormatBmp:
    case kNativeFormatUnknown: break;
    }
    memset(input, 0, sizeof *input);
}

int BeginNativeOutput(const char* path, NativeFormat format, int32_t width, int32_t height,
                      double dpi_x, double dpi_y, NativeOutput* output, NativeReason* reason)
{
    memset(output, 0, sizeof *output);
    // Tested while still signed: cast to uint64_t, a width of -1 would show in the message as
    // 18446744073709551615.
    if (width <= 0 || height <= 0)
        return SetReason(reason, "its size %d x %d is not supported", width, height);
    if (!CheckImageSize(static_cast<uint64_t>(width), static_cast<uint64_t>(height), reason)) return 0;
    output->format = format;
    output->width = width;
    output->height = height;
    // Replaced before the format is chosen, so both writers receive a positive, finite resolution
    // below 1e9.
    dpi_x = UsableDpi(dpi_x);
    dpi_y = UsableDpi(dpi_y);
    int ok = 0;
    switch (format) {
    case kNativeFormatJpeg: ok = BeginJpegOutput(path, dpi_x, dpi_y, output, reason); break;
    case kNativeFormatTiff: ok = BeginTiffOutput(path, dpi_x, dpi_y, output, reason); break;
    case kNativeFormatPng:
    case kNativeFormatBmp:
        SetReason(reason, "%s files are written by the platform-free writer", NativeFormatName(format));
        break;
    case kNativeFormatUnknown: SetReason(reason, "no output format given"); break;
    }
    // As with inputs, a writer that fails to begin must clean up after itself, since its pointer
    // is lost here.
    if (!ok) memset(output, 0, sizeof *output);
    return ok;
}

int WriteNativeRow(NativeOutput* output, const uint8_t* row, NativeReason* reason)
{
    if (output->failed) return SetReason(reason, "an earlier row could not be written");
    // Rows beyond the height are refused before they reach the library, and without marking the
    // output as failed.
    if (output->rows_written >= output->height) return SetReason(reason, "every row has been written");
    int ok = 0;
    switch (output->format) {
    case kNativeFormatJpeg: ok = WriteJpegRow(output, row, reason); break;
    case kNativeFormatTiff: ok = WriteTiffRow(output, row, reason); break;
    case kNativeFormatPng:
    case kNativeFormatBmp:
    case kNativeFormatUnknown: SetReason(reason, "the output is not open"); break;
    }
    // Only rows written successfully are counted; FinishNativeOutput compares this count with the
    // height.
    if (ok) ++output->rows_written;
    else if (output->format == kNativeFormatJpeg || output->format == kNativeFormatTiff) output->failed = 1;
    return ok;
}

// Once the output is open, this call uses it up whether it succeeds or fails: every path past the
// first test leaves it zeroed, so a later AbandonNativeOutput does nothing.
int FinishNativeOutput(NativeOutput* output, NativeReason* reason)
{
    if (output->format != kNativeFormatJpeg && output->format != kNativeFormatTiff)
        return SetReason(reason, "the output is not open");
    if (output->failed || output->rows_written != output->height) {
        // The reason is composed before the output is abandoned, because abandoning zeroes the row
        // counts it quotes.
        if (output->failed) SetReason(reason, "an earlier row could not be written");
        else SetReason(reason, "only %d of %d rows were written", output->rows_written, output->height);
        AbandonNativeOutput(output);
        return 0;
    }
    int ok = output->format == kNativeFormatJpeg ? FinishJpegOutput(output, reason)
                                                 : FinishTiffOutput(output, reason);
    // Runs after a failed finish too, so the format's finish function must have released its
    // writer by then in either case.
    memset(output, 0, sizeof *output);
    return ok;
}

// The caller still has to remove the partial file; only the writer behind the output is released
// here.
void AbandonNativeOutput(NativeOutput* output)
{
    switch (output->format) {
    case kNativeFormatJpeg: AbandonJpegOutput(output); break;
    case kNativeFormatTiff: AbandonTiffOutput(output); break;
    case kNativeFormatPng:
    case kNativeFormatBmp:
    case kNativeFormatUnknown: break;
    }
    memset(output, 0, sizeof *output);
}

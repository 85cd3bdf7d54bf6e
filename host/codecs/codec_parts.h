// What image_codecs.cpp calls in each format's file, and the few helpers
// they share. Each Open/Begin function leaves nothing open when it fails.
#pragma once

#include "host/codecs/image_codecs.h"

#include <cstdio>

#if defined(__GNUC__)
#define ZQ_CODEC_PRINTF(a, b) __attribute__((format(printf, a, b)))
#else
#define ZQ_CODEC_PRINTF(a, b)
#endif

// Writes the formatted reason (cut to fit); returns 0, so that a failure can
// end with `return SetReason(...)`.
int SetReason(NativeReason* reason, const char* format, ...) ZQ_CODEC_PRINTF(2, 3);
// Library messages start with a capital, ours follow a colon: the first
// letter is made small unless it starts an abbreviation ("TIFF").
void LowerFirstLetter(char* text);
// A short phrase for an errno value ("file not found", "the disk is full").
const char* DescribeErrno(int error);
// The same for a file being created or written: a missing folder is named.
const char* DescribeWriteErrno(int error);

// Opens path for reading; 0 with a reason ("file not found") when it cannot.
int OpenFileForReading(const char* path, FILE** file, NativeReason* reason);
// Creates path for writing; 0 with a reason when it cannot.
int OpenFileForWriting(const char* path, FILE** file, NativeReason* reason);
// Flushes and closes a written file; 0 with a reason when anything of it
// could not be written. The file is closed either way.
int CloseWrittenFile(FILE* file, NativeReason* reason);

// The largest width whose BGR row (3 bytes a pixel) fits 32 bits, as the
// plug-in's image record holds it, and the largest height.
constexpr uint32_t kMaxNativeWidth = INT32_MAX / 3;
constexpr uint32_t kMaxNativeHeight = INT32_MAX;
// 1 when width × height is a size the host takes; otherwise 0 with a reason.
int CheckImageSize(uint64_t width, uint64_t height, NativeReason* reason);
// Pixels per metre or per centimetre to dots per inch.
double DpiFromPerMetre(double per_metre);
double DpiFromPerCentimetre(double per_centimetre);
// A resolution as given, or kDefaultDpi when it is not a positive number.
double UsableDpi(double dpi);

// Turns RGB pixels into BGR in place (or back).
void SwapRedAndBlue(uint8_t* row, size_t pixels);

int OpenPngInput(const char* path, NativeInput* input, NativeReason* reason);
int ReadPngRow(NativeInput* input, uint8_t* row, NativeReason* reason);
void ClosePngInput(NativeInput* input);

int OpenJpegInput(const char* path, NativeInput* input, NativeReason* reason);
int ReadJpegRow(NativeInput* input, uint8_t* row, NativeReason* reason);
void CloseJpegInput(NativeInput* input);

int OpenTiffInput(const char* path, NativeInput* input, NativeReason* reason);
int ReadTiffRow(NativeInput* input, uint8_t* row, NativeReason* reason);
void CloseTiffInput(NativeInput* input);

int BeginJpegOutput(const char* path, double dpi_x, double dpi_y, NativeOutput* output,
                    NativeReason* reason);
int WriteJpegRow(NativeOutput* output, const uint8_t* row, NativeReason* reason);
int FinishJpegOutput(NativeOutput* output, NativeReason* reason);
void AbandonJpegOutput(NativeOutput* output);

int BeginTiffOutput(const char* path, double dpi_x, double dpi_y, NativeOutput* output,
                    NativeReason* reason);
int WriteTiffRow(NativeOutput* output, const uint8_t* row, NativeReason* reason);
int FinishTiffOutput(NativeOutput* output, NativeReason* reason);
void AbandonTiffOutput(NativeOutput* output);

/*
 * Checks and conversions shared by the format readers and writers. Those that refuse put the
 * reason in why and give 0, which a caller can return as its own result.
 */
#include "host/codecs/codec.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

int CheckImageSize(uint64_t width, uint64_t height, char (&why)[kReasonSize])
{
    // Compared in 64 bits, before a caller narrows the size to int32_t; the width limit comes to
    // 715827882.
    if (width >= 1 && height >= 1 && width <= kLargestImageWidth && height <= kLargestImageHeight) return 1;
    SetReason(why, "its size %llu x %llu is not supported", static_cast<unsigned long long>(width),
              static_cast<unsigned long long>(height));
    return 0;
}

void LowerFirstLetter(char* text)
{
    auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
    // "Bad code" becomes "bad code", "TIFF" stays. An empty text fails the first test, so text[1]
    // is not read.
    if (capital(text[0]) && !capital(text[1])) text[0] = static_cast<char>(text[0] - 'A' + 'a');
}

double UsableDpi(double dpi)
{
    // A NaN fails both comparisons and infinity the second, so both give 0.
    return dpi > 0.0 && dpi < 1e9 ? dpi : 0.0;
}

double DpiFromPerCentimetre(double per_centimetre)
{
    return UsableDpi(per_centimetre * 2.54);
}

int PassOverDamage(ImageReading* reading, char (&why)[kReasonSize], const char* format, ...)
{
    char damage[kReasonSize];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(damage, sizeof damage, format, arguments);
    va_end(arguments);
    if (reading->strict) return SetReason(why, "damaged data: %s", damage);
    // Tested before damaged is set, so later damage does not replace the first phrase.
    if (!reading->damaged) snprintf(reading->damage, sizeof reading->damage, "%s", damage);
    reading->damaged = 1;
    return 1;
}

int MayHoldWhole(const ImageReading& reading, uint64_t bytes, const char* what, char (&why)[kReasonSize])
{
    if (reading.max_memory == 0 || bytes <= reading.max_memory) return 1;
    return SetReason(why, "%s needs %llu MiB held at once, more than --max-memory allows (%llu MiB)", what,
                     static_cast<unsigned long long>(bytes >> 20),
                     static_cast<unsigned long long>(reading.max_memory >> 20));
}

int RefuseClaim(uint64_t width, uint64_t height, uint64_t file_bytes, char (&why)[kReasonSize])
{
    return SetReason(why, "it claims %llu x %llu pixels but holds %llu bytes", static_cast<unsigned long long>(width),
                     static_cast<unsigned long long>(height), static_cast<unsigned long long>(file_bytes));
}

int IccFitsPixels(const MetadataBlock& icc, PixelFormat pixels)
{
    // The colour space takes bytes 16 to 19, hence at least 20 bytes; "RGB " includes its padding
    // blank.
    if (!icc.bytes || icc.size < 20) return 0;
    return memcmp(icc.bytes + 16, IsGrey(pixels) ? "GRAY" : "RGB ", 4) == 0;
}

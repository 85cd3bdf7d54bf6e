/*
 * Picks an image format by comparing the file name's last extension with a fixed table, and gives
 * each format a name for display; the file itself is never opened.
 */
#include "host/image_format.h"

#include <cstring>

struct FormatExtension {
    const char* extension;
    ImageFormat format;
};

static const FormatExtension kExtensions[] = {
    {".png", kFormatPng},   {".bmp", kFormatBmp},  {".jpg", kFormatJpeg},
    {".jpeg", kFormatJpeg}, {".tif", kFormatTiff}, {".tiff", kFormatTiff},
};

// ASCII letters only: the extensions are plain ASCII, and a byte of another
// code page must not match one of them by accident.
static int SameTextIgnoringCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y) return 0;
        // Both strings end here together, so ".tif" does not match ".tiff".
        if (x == '\0') return 1;
    }
}

int OutputFormatOf(const char* path, ImageFormat* format)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    // Searching only after the last separator keeps a folder's dot out: "a.b\pic" has no extension
    // and gives 0, while "pic.old.PNG" gives ".PNG".
    const char* extension = strrchr(name, '.');
    if (!extension) return 0;
    for (const FormatExtension& entry : kExtensions) {
        if (SameTextIgnoringCase(extension, entry.extension)) {
            *format = entry.format;
            return 1;
        }
    }
    return 0;
}

const char* ImageFormatName(ImageFormat format)
{
    switch (format) {
    case kFormatPng:
        return "PNG";
    case kFormatBmp:
        return "BMP";
    case kFormatJpeg:
        return "JPEG";
    case kFormatTiff:
        return "TIFF";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

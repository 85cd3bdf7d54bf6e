#include "host/codecs/image_formats.h"

#include "host/base/path_text.h"

struct FormatName {
    const char* name;  // as --format takes it, and the extension without its dot
    ImageFormat format;
};

static const FormatName kFormatNames[] = {
    {"png", kFormatPng},   {"bmp", kFormatBmp},  {"jpg", kFormatJpeg},
    {"jpeg", kFormatJpeg}, {"tif", kFormatTiff}, {"tiff", kFormatTiff},
};

ImageFormat FormatOfOptionValue(const char* value)
{
    for (const FormatName& entry : kFormatNames)
        if (EqualIgnoringCase(value, entry.name)) return entry.format;
    return kFormatNone;
}

ImageFormat FormatOfFileName(const char* name)
{
    const char* extension = ExtensionOf(name);
    return *extension ? FormatOfOptionValue(extension + 1) : kFormatNone;
}

const char* ExtensionOfFormat(ImageFormat format)
{
    switch (format) {
    case kFormatPng: return ".png";
    case kFormatBmp: return ".bmp";
    case kFormatJpeg: return ".jpg";
    case kFormatTiff: return ".tif";
    case kFormatNone: break;
    }
    return "";
}

const char* ImageFormatName(ImageFormat format)
{
    switch (format) {
    case kFormatPng: return "PNG";
    case kFormatBmp: return "BMP";
    case kFormatJpeg: return "JPEG";
    case kFormatTiff: return "TIFF";
    case kFormatNone: break;
    }
    return "?";
}

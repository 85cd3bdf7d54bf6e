// The image formats zqhost writes, by file name extension and by the name
// --format takes.
#pragma once

enum ImageFormat {
    kFormatNone,
    kFormatPng,
    kFormatBmp,
    kFormatJpeg,
    kFormatTiff,
};

// The format a file name's extension stands for (.png, .bmp, .jpg, .jpeg,
// .tif, .tiff, letter case not counting); kFormatNone for any other.
ImageFormat FormatOfFileName(const char* name);

// The format --format names (png, bmp, jpg, jpeg, tif, tiff, letter case not
// counting); kFormatNone for any other.
ImageFormat FormatOfOptionValue(const char* value);

// The extension an output in that format gets: ".png", ".bmp", ".jpg", ".tif".
const char* ExtensionOfFormat(ImageFormat format);

// "PNG", "BMP", "JPEG" or "TIFF", for messages.
const char* ImageFormatName(ImageFormat format);

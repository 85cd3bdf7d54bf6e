// The formats zqhost writes, chosen by the output file's extension.
#pragma once

enum ImageFormat {
    kFormatPng,
    kFormatBmp,
    kFormatJpeg,
    kFormatTiff,
};

// The format for the file name's extension (.png, .bmp, .jpg, .jpeg, .tif,
// .tiff, letter case not counting); 0 for any other.
int OutputFormatOf(const char* path, ImageFormat* format);

// "PNG", "BMP", "JPEG" or "TIFF".
const char* ImageFormatName(ImageFormat format);

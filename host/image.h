// The image the host works on: 24-bit rows (blue, green, red), top row first,
// read and written through the Windows Imaging Component.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <cstddef>
#include <cstdint>

struct HostImage {
    int32_t width;
    int32_t height;
    size_t stride;    // 3 × width: rows follow each other without padding
    uint8_t* pixels;  // stride × height bytes
    double dpi_x;     // resolution of the file read, carried to the file written
    double dpi_y;
};

// The output file: written under a temporary name beside the final one, which
// it replaces only once it is complete.
struct OutputFile {
    char final_path[MAX_PATH];
    char temporary_path[MAX_PATH];
    GUID container;
    const char* format_name;
};

// Starts COM and creates the imaging factory; 0 with a message when not.
int StartImaging(IWICImagingFactory** factory);
void StopImaging(IWICImagingFactory* factory);

// Reads the first frame of the file at path, converted to 24-bit BGR (alpha is
// dropped). 0 with a message when the file cannot be read or decoded.
int ReadImageFile(IWICImagingFactory* factory, const char* path, HostImage* image);
void FreeHostImage(HostImage* image);

// The container format for the output file's extension (.png, .bmp, .jpg,
// .jpeg, .tif, .tiff, letter case not counting); 0 for any other.
int OutputFormatOf(const char* path, GUID* container, const char** format_name);

// Checks the output name and creates the temporary file beside it, so that an
// unwritable output is reported before any work. 0 with a message when not.
int BeginOutputFile(const char* path, OutputFile* output);
// Encodes the image into the temporary file and puts it in place of the final
// one. 0 with a message when not; the temporary file is then removed.
int FinishOutputFile(IWICImagingFactory* factory, const HostImage& image, OutputFile* output);
// Removes the temporary file of an output that is not going to be written.
void AbandonOutputFile(OutputFile* output);

// Rows handed to WIC per CopyPixels or WritePixels call: large blocks, so the
// calls are few, yet small enough that a format converter's scratch copy of
// one block stays well below the size of the image.
size_t RowsPerBlock(const HostImage& image);

// The path as UTF-16 for WIC (converted from the ANSI code page); 0 when it
// does not fit.
int WidePath(const char* path, wchar_t (&wide)[MAX_PATH]);

// Writing the 24-bit BGR rows to an image file through WIC.
#include "host/image.h"

#include "host/report.h"

#include <cstring>

// Ties a file extension to the WIC container that encodes it and to the name used in error
// messages. Two spellings of one format are two entries.
struct OutputFormat {
    const char* extension;
    const GUID* container;
    const char* name;
};

static const OutputFormat kOutputFormats[] = {
    {".png", &GUID_ContainerFormatPng, "PNG"},  {".bmp", &GUID_ContainerFormatBmp, "BMP"},
    {".jpg", &GUID_ContainerFormatJpeg, "JPEG"}, {".jpeg", &GUID_ContainerFormatJpeg, "JPEG"},
    {".tif", &GUID_ContainerFormatTiff, "TIFF"}, {".tiff", &GUID_ContainerFormatTiff, "TIFF"},
};

int OutputFormatOf(const char* path, GUID* container, const char** format_name)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    // The search starts after the last separator, so the dot in "v1.2\picture" is not taken for
    // the start of an extension. On a 0 return the caller's container and name are left as they
    // were.
    const char* extension = strrchr(name, '.');
    if (!extension) return 0;
    for (const OutputFormat& format : kOutputFormats) {
        if (lstrcmpiA(extension, format.extension) == 0) {
            *container = *format.container;
            *format_name = format.name;
            return 1;
        }
    }
    return 0;
}

int BeginOutputFile(const char* path, OutputFile* output)
{
    // Clearing first leaves temporary_path empty, which marks that there is no temporary file;
    // AbandonOutputFile then does nothing after a failure below.
    memset(output, 0, sizeof *output);
    if (!OutputFormatOf(path, &output->container, &output->format_name)) {
        ReportError("cannot write the output image '%s': use a name ending in .png, .bmp, .jpg, "
                    ".jpeg, .tif or .tiff.", path);
        return 0;
    }
    char* file_part = nullptr;
    DWORD length = GetFullPathNameA(path, MAX_PATH, output->final_path, &file_part);
    // file_part stays null when the path ends in a separator and so names no file. Past this check
    // it points into final_path, and the folder part before it fits in MAX_PATH bytes.
    if (length == 0 || length >= MAX_PATH || !file_part) {
        ReportError("cannot write the output image '%s': the path is too long.", path);
        return 0;
    }
    // An existing folder or read-only file could not be replaced at the end, so it is refused
    // before the image is processed. A file that does not exist yet is fine.
    DWORD attributes = GetFileAttributesA(output->final_path);
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
        ReportError("cannot write the output image '%s': %s.", path,
                    attributes & FILE_ATTRIBUTE_DIRECTORY ? "it is a folder" : "the file is read-only");
        return 0;
    }
    char folder[MAX_PATH];
    size_t folder_length = static_cast<size_t>(file_part - output->final_path);
    memcpy(folder, output->final_path, folder_length);
    folder[folder_length] = '\0';
    // With 0 as the number, Windows picks an unused name and creates the empty file at once, which
    // proves that the folder can be written. Using the final file's own folder keeps the later
    // move within one volume.
    if (!GetTempFileNameA(folder, "zqh", 0, output->temporary_path)) {
        DWORD error = GetLastError();
        ReportError("cannot write the output image '%s': %s.", path,
                    error == ERROR_DIRECTORY || error == ERROR_PATH_NOT_FOUND
                        ? "its folder does not exist"
                        : DescribeSystemError(error));
        output->temporary_path[0] = '\0';
        return 0;
    }
    return 1;
}

void AbandonOutputFile(OutputFile* output)
{
    // Clearing the path afterwards makes a second call harmless.
    if (output->temporary_path[0]) DeleteFileA(output->temporary_path);
    output->temporary_path[0] = '\0';
}

static void ReleaseInterface(IUnknown* object)
{
    if (object) object->Release();
}

static HRESULT WriteRows(IWICBitmapFrameEncode* frame, const HostImage& image)
{
    size_t block_rows = RowsPerBlock(image);
    // WritePixels continues below the rows already written, so blocks must go from top to bottom.
    // With 1000 rows and blocks of 300, the calls pass 300, 300, 300 and 100 rows.
    for (size_t y = 0; y < static_cast<size_t>(image.height); y += block_rows) {
        size_t rows = static_cast<size_t>(image.height) - y;
        if (rows > block_rows) rows = block_rows;
        HRESULT result = frame->WritePixels(static_cast<UINT>(rows), static_cast<UINT>(image.stride),
                                            static_cast<UINT>(image.stride * rows),
                                            image.pixels + image.stride * y);
        if (FAILED(result)) return result;
    }
    return S_OK;
}

// Encodes the image into the open stream. The encoder must take 24-bit BGR
// as it stands: converting here would need a second copy of the image.
static HRESULT EncodeImage(IWICImagingFactory* factory, const HostImage& image, IWICStream* stream,
                           const GUID& container, int* format_refused)
{
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    IPropertyBag2* options = nullptr;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    // Each step runs only if the ones before it succeeded, so the first failure is the one
    // returned and the releases at the end still happen. WIC needs this order: the frame is
    // initialized before its size, resolution and format are set, and all of these come before the
    // pixels.
    HRESULT result = factory->CreateEncoder(container, nullptr, &encoder);
    if (SUCCEEDED(result)) result = encoder->Initialize(stream, WICBitmapEncoderNoCache);
    if (SUCCEEDED(result)) result = encoder->CreateNewFrame(&frame, &options);
    if (SUCCEEDED(result)) result = frame->Initialize(options);
    if (SUCCEEDED(result))
        result = frame->SetSize(static_cast<UINT>(image.width), static_cast<UINT>(image.height));
    if (SUCCEEDED(result)) result = frame->SetResolution(image.dpi_x, image.dpi_y);
    if (SUCCEEDED(result)) result = frame->SetPixelFormat(&format);
    // SetPixelFormat succeeds even when the encoder cannot take the format, and writes the nearest
    // one it supports into the variable. Going on would hand it rows in a layout it does not
    // expect.
    if (SUCCEEDED(result) && !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) {
        *format_refused = 1;
        result = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    }
    if (SUCCEEDED(result)) result = WriteRows(frame, image);
    // The frame must be committed before the encoder, which then completes the file.
    if (SUCCEEDED(result)) result = frame->Commit();
    if (SUCCEEDED(result)) result = encoder->Commit();
    ReleaseInterface(options);
    ReleaseInterface(frame);
    ReleaseInterface(encoder);
    return result;
}

// Needs an output that BeginOutputFile accepted. The final file is untouched until the move, so a
// failed encoding leaves an earlier image of that name intact.
int FinishOutputFile(IWICImagingFactory* factory, const HostImage& image, OutputFile* output)
{
    wchar_t wide_path[MAX_PATH];
    IWICStream* stream = nullptr;
    int format_refused = 0;
    HRESULT result = WidePath(output->temporary_path, wide_path) ? S_OK : E_INVALIDARG;
    if (SUCCEEDED(result)) result = factory->CreateStream(&stream);
    if (SUCCEEDED(result)) result = stream->InitializeFromFilename(wide_path, GENERIC_WRITE);
    if (SUCCEEDED(result)) result = EncodeImage(factory, image, stream, output->container, &format_refused);
    // Releasing the stream closes the file, which must happen before it moves.
    ReleaseInterface(stream);
    if (FAILED(result)) {
        if (format_refused)
            ReportError("cannot write the output image '%s': the %s encoder does not take 24-bit "
                        "colour.", output->final_path, output->format_name);
        else
            ReportError("cannot write the output image '%s': %s.", output->final_path,
                        DescribeSystemError(static_cast<unsigned long>(result)));
        AbandonOutputFile(output);
        return 0;
    }
    // Without the replace flag, an existing output file would make the move fail.
    if (!MoveFileExA(output->temporary_path, output->final_path,
                     MOVEFILE_REPLACE_EXISTING)) {
        // The error code is read before AbandonOutputFile, whose delete call could overwrite it.
        ReportError("cannot write the output image '%s': %s.", output->final_path,
                    DescribeSystemError(GetLastError()));
        AbandonOutputFile(output);
        return 0;
    }
    // The temporary name no longer exists after the move, so a later AbandonOutputFile has nothing
    // to delete.
    output->temporary_path[0] = '\0';
    return 1;
}

// The sheet's PNG file, through the Windows Imaging Component.
#include "host/image.h"
#include "host/pattern_sheet.h"
#include "host/report.h"

// Accepts null, since a failure part of the way through EncodeSheet leaves the later interfaces
// uncreated.
static void ReleaseInterface(IUnknown* object)
{
    if (object) object->Release();
}

// *created is set once the file exists, so that a failure removes only a file of its own making.
static HRESULT EncodeSheet(IWICImagingFactory* factory, const wchar_t* path, SheetPixels sheet, int* created)
{
    // Each step runs only while result is a success, so the first failure skips the rest, reaches
    // the releases below and is the code returned.
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    HRESULT result = factory->CreateStream(&stream);
    if (SUCCEEDED(result)) result = stream->InitializeFromFilename(path, GENERIC_WRITE);
    *created = SUCCEEDED(result);
    if (SUCCEEDED(result)) result = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    if (SUCCEEDED(result)) result = encoder->Initialize(stream, WICBitmapEncoderNoCache);
    if (SUCCEEDED(result)) result = encoder->CreateNewFrame(&frame, nullptr);
    if (SUCCEEDED(result)) result = frame->Initialize(nullptr);
    if (SUCCEEDED(result)) result = frame->SetSize(static_cast<UINT>(sheet.width), static_cast<UINT>(sheet.height));
    if (SUCCEEDED(result)) result = frame->SetPixelFormat(&format);
    // SetPixelFormat writes back the format the encoder will really take. Any other than 24-bit
    // BGR would misread the sheet's bytes, so it counts as a failure.
    if (SUCCEEDED(result) && !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) result = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    if (SUCCEEDED(result))
        result = frame->WritePixels(static_cast<UINT>(sheet.height), static_cast<UINT>(sheet.stride),
                                    static_cast<UINT>(sheet.stride * static_cast<size_t>(sheet.height)), sheet.pixels);
    // The frame must be committed before the encoder, whose own commit completes the PNG.
    if (SUCCEEDED(result)) result = frame->Commit();
    if (SUCCEEDED(result)) result = encoder->Commit();
    // Released in the reverse order of creation, the stream last because the encoder writes
    // through it.
    ReleaseInterface(frame);
    ReleaseInterface(encoder);
    // Releasing the stream closes the file.
    ReleaseInterface(stream);
    return result;
}

int WriteSheetPng(const char* path, SheetPixels sheet)
{
    wchar_t wide_path[MAX_PATH];
    if (!WidePath(path, wide_path)) {
        ReportError("cannot write the sheet '%s': the path is too long.", path);
        return 0;
    }
    IWICImagingFactory* factory = nullptr;
    if (!StartImaging(&factory)) return 0;
    int created = 0;
    HRESULT result = EncodeSheet(factory, wide_path, sheet, &created);
    // Reached on success and failure alike, so that each successful StartImaging is paired with a
    // stop.
    StopImaging(factory);
    if (FAILED(result)) {
        ReportError("cannot write the sheet '%s': %s.", path, DescribeSystemError(static_cast<unsigned long>(result)));
        // EncodeSheet has released its stream by now, so its own handle does not stand in the way
        // of the deletion.
        if (created) DeleteFileW(wide_path);
        return 0;
    }
    return 1;
}

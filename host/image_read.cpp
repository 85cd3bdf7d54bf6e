// Reading an image file into 24-bit BGR rows through WIC.
#include "host/image.h"

#include "host/report.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

static const char* DescribeReadError(HRESULT result)
{
    switch (result) {
    case HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND):
    case HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND):
        return "file not found";
    case WINCODEC_ERR_COMPONENTNOTFOUND:
    case WINCODEC_ERR_UNKNOWNIMAGEFORMAT:
        return "not an image format this system can decode";
    case WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT:
    case WINCODEC_ERR_UNSUPPORTEDOPERATION:
        return "its pixel format cannot be converted to 24-bit colour";
    case WINCODEC_ERR_BADHEADER:
    case WINCODEC_ERR_BADIMAGE:
    case WINCODEC_ERR_BADSTREAMDATA:
    case WINCODEC_ERR_STREAMREAD:
    case WINCODEC_ERR_FRAMEMISSING:
        return "the file is damaged or truncated";
    case E_OUTOFMEMORY:
        return "not enough memory";
    default:
        return DescribeSystemError(static_cast<unsigned long>(result));
    }
}

// Scratch space for one block of converted rows.
constexpr size_t kConversionBlockBytes = size_t{16} << 20;

static void ReleaseInterface(IUnknown* object)
{
    if (object) object->Release();
}

// Allocates the pixel rows for width × height; 0 with a message when the size
// does not fit the host's 32-bit sizes or memory.
static int AllocateImage(const char* path, UINT width, UINT height, HostImage* image)
{
    // FilterImageInfo holds signed 32-bit sizes, and WIC takes the stride and
    // buffer size of each call as 32-bit unsigned numbers.
    if (width == 0 || height == 0 || width > INT32_MAX / 3 || height > INT32_MAX) {
        ReportError("cannot read the input image '%s': its size %u x %u is not supported.", path,
                    width, height);
        return 0;
    }
    size_t stride = size_t{3} * width;
    if (height > SIZE_MAX / stride) {
        ReportError("cannot read the input image '%s': %u x %u pixels do not fit in memory here.",
                    path, width, height);
        return 0;
    }
    image->pixels = static_cast<uint8_t*>(malloc(stride * height));
    if (!image->pixels) {
        ReportError("cannot read the input image '%s': not enough memory for %u x %u pixels.", path,
                    width, height);
        return 0;
    }
    image->width = static_cast<int32_t>(width);
    image->height = static_cast<int32_t>(height);
    image->stride = stride;
    return 1;
}

// Copies rows first ... end - 1 of a frame that is already 24-bit BGR, a large
// block of rows per call.
static HRESULT CopyBgrRows(IWICBitmapSource* source, HostImage* image, size_t first, size_t end)
{
    size_t block_rows = RowsPerBlock(*image);
    for (size_t y = first; y < end; y += block_rows) {
        size_t rows = end - y;
        if (rows > block_rows) rows = block_rows;
        WICRect rect = {0, static_cast<INT>(y), image->width, static_cast<INT>(rows)};
        HRESULT result = source->CopyPixels(&rect, static_cast<UINT>(image->stride),
                                            static_cast<UINT>(image->stride * rows),
                                            image->pixels + image->stride * y);
        if (FAILED(result)) return result;
    }
    return S_OK;
}

// One thread's share of the rows.
struct RowShare {
    IWICBitmapSource* source;
    HostImage* image;
    size_t first;
    size_t end;
    HRESULT result;
};

static DWORD WINAPI CopyRowShare(LPVOID parameter)
{
    RowShare* share = static_cast<RowShare*>(parameter);
    share->result = CopyBgrRows(share->source, share->image, share->first, share->end);
    return 0;
}

// Threads that share the copying of a large frame.
constexpr size_t kCopyThreads = 3;

// Copies a frame that is already 24-bit BGR into the rows. The first block
// makes the decoder read the file; the rest is a plain copy into fresh
// memory, whose pages cost about as much as the copy itself, so it is shared
// among a few threads when there are several blocks (the frame is read from
// the multithreaded apartment, where any thread may call it).
static HRESULT CopyBgrFrame(IWICBitmapSource* source, HostImage* image)
{
    size_t height = static_cast<size_t>(image->height);
    size_t block_rows = RowsPerBlock(*image);
    size_t first_end = block_rows < height ? block_rows : height;
    HRESULT result = CopyBgrRows(source, image, 0, first_end);
    if (FAILED(result)) return result;
    size_t rest = height - first_end;
    size_t shares = (rest + block_rows - 1) / block_rows;
    if (shares > kCopyThreads) shares = kCopyThreads;
    RowShare share[kCopyThreads];
    HANDLE thread[kCopyThreads] = {};
    for (size_t k = 0; k < shares; ++k) {
        share[k] = {source, image, first_end + rest * k / shares, first_end + rest * (k + 1) / shares, S_OK};
        if (k > 0) thread[k] = CreateThread(nullptr, 0, CopyRowShare, &share[k], 0, nullptr);
    }
    // A share whose thread could not be had is copied here.
    for (size_t k = 0; k < shares; ++k)
        if (!thread[k]) CopyRowShare(&share[k]);
    for (size_t k = 0; k < shares; ++k) {
        if (thread[k]) {
            WaitForSingleObject(thread[k], INFINITE);
            CloseHandle(thread[k]);
        }
        if (SUCCEEDED(result)) result = share[k].result;
    }
    return result;
}

// Every other pixel format goes through 32-bit BGRA, the one target WIC's
// converters reach from every source (Wine's reach 24-bit BGR from few); a
// block of rows at a time lands in a scratch buffer, and the alpha byte is
// dropped on the way into the rows.
static HRESULT CopyConvertedFrame(IWICImagingFactory* factory, IWICBitmapSource* frame,
                                  HostImage* image)
{
    IWICFormatConverter* converter = nullptr;
    HRESULT result = factory->CreateFormatConverter(&converter);
    if (SUCCEEDED(result))
        result = converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                       nullptr, 0.0, WICBitmapPaletteTypeCustom);
    size_t scratch_stride = 4 * static_cast<size_t>(image->width);
    size_t block_rows = kConversionBlockBytes / scratch_stride;
    if (block_rows == 0) block_rows = 1;
    if (block_rows > static_cast<size_t>(image->height)) block_rows = static_cast<size_t>(image->height);
    uint8_t* scratch = nullptr;
    if (SUCCEEDED(result)) {
        scratch = static_cast<uint8_t*>(malloc(scratch_stride * block_rows));
        if (!scratch) result = E_OUTOFMEMORY;
    }
    for (size_t y = 0; SUCCEEDED(result) && y < static_cast<size_t>(image->height); y += block_rows) {
        size_t rows = static_cast<size_t>(image->height) - y;
        if (rows > block_rows) rows = block_rows;
        WICRect rect = {0, static_cast<INT>(y), image->width, static_cast<INT>(rows)};
        result = converter->CopyPixels(&rect, static_cast<UINT>(scratch_stride),
                                       static_cast<UINT>(scratch_stride * rows), scratch);
        if (FAILED(result)) break;
        const uint8_t* from = scratch;
        uint8_t* to = image->pixels + image->stride * y;
        for (size_t count = rows * static_cast<size_t>(image->width); count > 0; --count) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            from += 4;
            to += 3;
        }
    }
    free(scratch);
    if (converter) converter->Release();
    return result;
}

// The input file mapped into memory for the decoder. Decoders read the whole
// file at once; from a mapping that is one copy, where a file read also goes
// through the system's file cache and (under Wine) first touches every page of
// the destination. Files that cannot be mapped (empty, over 4 GiB, not there)
// are read by name, which also gives the errors their usual wording.
struct MappedInput {
    HANDLE file;
    HANDLE mapping;
    const void* view;
    IWICStream* stream;
};

static void UnmapInput(MappedInput* input)
{
    ReleaseInterface(input->stream);
    if (input->view) UnmapViewOfFile(input->view);
    if (input->mapping) CloseHandle(input->mapping);
    if (input->file != INVALID_HANDLE_VALUE) CloseHandle(input->file);
    input->stream = nullptr;
    input->view = nullptr;
    input->mapping = nullptr;
    input->file = INVALID_HANDLE_VALUE;
}

static int MapInput(IWICImagingFactory* factory, const wchar_t* path, MappedInput* input)
{
    input->file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    LARGE_INTEGER size = {};
    if (input->file != INVALID_HANDLE_VALUE && GetFileSizeEx(input->file, &size) && size.QuadPart > 0 &&
        size.QuadPart <= MAXDWORD)
        input->mapping = CreateFileMappingW(input->file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (input->mapping) input->view = MapViewOfFile(input->mapping, FILE_MAP_READ, 0, 0, 0);
    if (input->view && SUCCEEDED(factory->CreateStream(&input->stream)) &&
        SUCCEEDED(input->stream->InitializeFromMemory(
            static_cast<BYTE*>(const_cast<void*>(input->view)), static_cast<DWORD>(size.QuadPart))))
        return 1;
    UnmapInput(input);
    return 0;
}

int ReadImageFile(IWICImagingFactory* factory, const char* path, HostImage* image)
{
    memset(image, 0, sizeof *image);
    wchar_t wide_path[MAX_PATH];
    if (!WidePath(path, wide_path)) {
        ReportError("cannot read the input image '%s': the path is too long.", path);
        return 0;
    }
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    WICPixelFormatGUID format = GUID_WICPixelFormatUndefined;
    UINT width = 0;
    UINT height = 0;
    MappedInput input = {INVALID_HANDLE_VALUE, nullptr, nullptr, nullptr};
    HRESULT result =
        MapInput(factory, wide_path, &input)
            ? factory->CreateDecoderFromStream(input.stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)
            : factory->CreateDecoderFromFilename(wide_path, nullptr, GENERIC_READ,
                                                 WICDecodeMetadataCacheOnDemand, &decoder);
    if (SUCCEEDED(result)) result = decoder->GetFrame(0, &frame);
    if (SUCCEEDED(result)) result = frame->GetPixelFormat(&format);
    if (SUCCEEDED(result)) result = frame->GetSize(&width, &height);
    int ok = SUCCEEDED(result);
    if (!ok)
        ReportError("cannot read the input image '%s': %s.", path, DescribeReadError(result));
    if (ok) ok = AllocateImage(path, width, height, image);
    if (ok) {
        result = IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)
                     ? CopyBgrFrame(frame, image)
                     : CopyConvertedFrame(factory, frame, image);
        ok = SUCCEEDED(result);
        if (!ok) {
            ReportError("cannot read the input image '%s': %s.", path, DescribeReadError(result));
            FreeHostImage(image);
        }
    }
    if (ok && (FAILED(frame->GetResolution(&image->dpi_x, &image->dpi_y)) ||
               !(image->dpi_x > 0.0 && image->dpi_y > 0.0))) {
        image->dpi_x = 96.0;
        image->dpi_y = 96.0;
    }
    // The decoder and its buffers go before the filter runs: only the rows stay.
    ReleaseInterface(frame);
    ReleaseInterface(decoder);
    UnmapInput(&input);
    return ok;
}

void FreeHostImage(HostImage* image)
{
    free(image->pixels);
    memset(image, 0, sizeof *image);
}

// Reading an image file's rows as 24-bit BGR through WIC, a block of rows at
// a time.
#include "host/platform/system_error.h"
#include "host/platform/win32/wic.h"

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

// The input file mapped into memory for the decoder. Decoders read the whole
// file at once; from a mapping that is one copy, where a file read also goes
// through the system's file cache and (under Wine) first touches every page of
// the destination. Files that cannot be mapped (empty, over 4 GiB, not there)
// are read by name, which also gives the errors their usual wording.
struct MappedInput {
    HANDLE file;
    HANDLE mapping;
    const void* view;
    DWORD size;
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
    input->size = 0;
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
            static_cast<BYTE*>(const_cast<void*>(input->view)), static_cast<DWORD>(size.QuadPart)))) {
        input->size = static_cast<DWORD>(size.QuadPart);
        return 1;
    }
    UnmapInput(input);
    return 0;
}

// 1 when the file begins as a PNG, JPEG, TIFF or GIF file does: when no
// decoder takes such a file, it is damaged rather than of a foreign format.
static int HasImageSignature(const MappedInput& input)
{
    struct Signature {
        const char* bytes;
        size_t size;
    };
    static const Signature kSignatures[] = {
        {"\x89PNG\r\n\x1a\n", 8}, {"\xff\xd8\xff", 3}, {"II*\0", 4}, {"MM\0*", 4}, {"GIF8", 4},
    };
    if (!input.view) return 0;
    for (const Signature& signature : kSignatures)
        if (input.size >= signature.size && memcmp(input.view, signature.bytes, signature.size) == 0) return 1;
    return 0;
}

struct SystemDecoder {
    MappedInput input;
    IWICBitmapDecoder* decoder;
    IWICBitmapFrameDecode* frame;
    IWICFormatConverter* converter;  // null when the frame is 24-bit BGR as it stands
    IWICBitmapSource* rows;          // the frame or the converter
    int32_t width;
    int32_t height;
    size_t pixel_bytes;  // 3 for BGR, 4 for BGRA through the converter
    uint8_t* block;      // rows block_first … block_first + block_rows - 1 as `rows` gives them
    int32_t block_first;
    int32_t block_rows;
    int32_t block_capacity;
};

// Every pixel format but 24-bit BGR goes through 32-bit BGRA, the one target
// WIC's converters reach from every source (Wine's reach 24-bit BGR from few);
// the alpha byte is dropped as the rows are handed out.
static HRESULT ChooseRows(IWICImagingFactory* factory, SystemDecoder* decoder)
{
    WICPixelFormatGUID format = GUID_WICPixelFormatUndefined;
    HRESULT result = decoder->frame->GetPixelFormat(&format);
    if (FAILED(result)) return result;
    if (IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) {
        decoder->rows = decoder->frame;
        decoder->pixel_bytes = 3;
        return S_OK;
    }
    result = factory->CreateFormatConverter(&decoder->converter);
    if (SUCCEEDED(result))
        result = decoder->converter->Initialize(decoder->frame, GUID_WICPixelFormat32bppBGRA,
                                                WICBitmapDitherTypeNone, nullptr, 0.0,
                                                WICBitmapPaletteTypeCustom);
    decoder->rows = decoder->converter;
    decoder->pixel_bytes = 4;
    return result;
}

// FilterImageInfo holds signed 32-bit sizes, and WIC takes the stride and
// buffer size of each call as 32-bit unsigned numbers.
static int AllocateBlock(SystemDecoder* decoder, UINT width, UINT height, char (&why)[kReasonSize])
{
    if (width == 0 || height == 0 || width > INT32_MAX / 4 || height > INT32_MAX) {
        SetReason(why, "its size %u x %u is not supported", width, height);
        return 0;
    }
    decoder->width = static_cast<int32_t>(width);
    decoder->height = static_cast<int32_t>(height);
    size_t stride = decoder->pixel_bytes * width;
    size_t rows = RowsPerBlock(stride);
    if (rows > height) rows = height;
    decoder->block = static_cast<uint8_t*>(malloc(stride * rows));
    if (!decoder->block) {
        SetReason(why, "not enough memory for a row of %u pixels", width);
        return 0;
    }
    decoder->block_capacity = static_cast<int32_t>(rows);
    return 1;
}

int OpenSystemDecoder(const SystemCodecs& codecs, const char* path, SystemDecoder** opened,
                      DecodedImageInfo* info, char (&why)[kReasonSize])
{
    *opened = nullptr;
    wchar_t wide_path[MAX_PATH];
    if (!WidePath(path, wide_path)) {
        SetReason(why, "the path is too long");
        return 0;
    }
    SystemDecoder* decoder = static_cast<SystemDecoder*>(calloc(1, sizeof(SystemDecoder)));
    if (!decoder) {
        SetReason(why, "not enough memory");
        return 0;
    }
    decoder->input.file = INVALID_HANDLE_VALUE;
    IWICImagingFactory* factory = FactoryOf(codecs);
    HRESULT result =
        MapInput(factory, wide_path, &decoder->input)
            ? factory->CreateDecoderFromStream(decoder->input.stream, nullptr,
                                               WICDecodeMetadataCacheOnDemand, &decoder->decoder)
            : factory->CreateDecoderFromFilename(wide_path, nullptr, GENERIC_READ,
                                                 WICDecodeMetadataCacheOnDemand, &decoder->decoder);
    if (SUCCEEDED(result)) result = decoder->decoder->GetFrame(0, &decoder->frame);
    if (SUCCEEDED(result)) result = ChooseRows(factory, decoder);
    UINT width = 0;
    UINT height = 0;
    if (SUCCEEDED(result)) result = decoder->frame->GetSize(&width, &height);
    if ((result == WINCODEC_ERR_COMPONENTNOTFOUND || result == WINCODEC_ERR_UNKNOWNIMAGEFORMAT) &&
        HasImageSignature(decoder->input))
        result = WINCODEC_ERR_BADIMAGE;
    if (FAILED(result)) {
        SetReason(why, "%s", DescribeReadError(result));
        CloseSystemDecoder(decoder);
        return 0;
    }
    if (!AllocateBlock(decoder, width, height, why)) {
        CloseSystemDecoder(decoder);
        return 0;
    }
    info->width = decoder->width;
    info->height = decoder->height;
    if (FAILED(decoder->frame->GetResolution(&info->dpi_x, &info->dpi_y)) ||
        !(info->dpi_x > 0.0 && info->dpi_y > 0.0)) {
        info->dpi_x = 96.0;
        info->dpi_y = 96.0;
    }
    *opened = decoder;
    return 1;
}

// Brings the block of rows that starts at `row` into memory.
static HRESULT FetchBlock(SystemDecoder* decoder, int32_t row)
{
    int32_t rows = decoder->height - row;
    if (rows > decoder->block_capacity) rows = decoder->block_capacity;
    size_t stride = decoder->pixel_bytes * static_cast<size_t>(decoder->width);
    WICRect rect = {0, row, decoder->width, rows};
    decoder->block_rows = 0;
    HRESULT result = decoder->rows->CopyPixels(&rect, static_cast<UINT>(stride),
                                               static_cast<UINT>(stride * static_cast<size_t>(rows)),
                                               decoder->block);
    if (FAILED(result)) return result;
    decoder->block_first = row;
    decoder->block_rows = rows;
    return S_OK;
}

int ReadSystemRow(SystemDecoder* decoder, int32_t row, uint8_t* bgr, char (&why)[kReasonSize])
{
    if (row < decoder->block_first || row >= decoder->block_first + decoder->block_rows) {
        HRESULT result = FetchBlock(decoder, row);
        if (FAILED(result)) {
            SetReason(why, "%s", DescribeReadError(result));
            return 0;
        }
    }
    size_t stride = decoder->pixel_bytes * static_cast<size_t>(decoder->width);
    const uint8_t* from = decoder->block + stride * static_cast<size_t>(row - decoder->block_first);
    if (decoder->pixel_bytes == 3) {
        memcpy(bgr, from, stride);
        return 1;
    }
    for (int32_t count = decoder->width; count > 0; --count) {
        bgr[0] = from[0];
        bgr[1] = from[1];
        bgr[2] = from[2];
        from += 4;
        bgr += 3;
    }
    return 1;
}

void CloseSystemDecoder(SystemDecoder* decoder)
{
    if (!decoder) return;
    free(decoder->block);
    ReleaseInterface(decoder->converter);
    ReleaseInterface(decoder->frame);
    ReleaseInterface(decoder->decoder);
    UnmapInput(&decoder->input);
    free(decoder);
}

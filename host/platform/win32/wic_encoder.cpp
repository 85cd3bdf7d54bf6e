// Writing 24-bit BGR rows to an image file through WIC, a block of rows at a
// time (JPEG and TIFF; the host writes PNG and BMP itself).
#include "host/platform/system_error.h"
#include "host/platform/win32/output_stream.h"
#include "host/platform/win32/wic.h"

#include <cstdlib>
#include <cstring>

// Rows gather in block until block_rows reaches block_capacity, and WriteBlock then empties it.
// The struct starts zeroed, so whatever a broken-off start did not reach is null when
// EndSystemEncoder cleans up.
struct SystemEncoder {
    OutputFile* output;
    IStream* stream;
    IWICBitmapEncoder* encoder;
    IWICBitmapFrameEncode* frame;
    size_t stride;  // 3 × width: the rows follow each other without padding
    uint8_t* block;
    size_t block_rows;
    size_t block_capacity;
};

static const GUID* ContainerOf(ImageFormat format)
{
    switch (format) {
    case kFormatPng:
        return &GUID_ContainerFormatPng;
    case kFormatBmp:
        return &GUID_ContainerFormatBmp;
    case kFormatJpeg:
        return &GUID_ContainerFormatJpeg;
    case kFormatTiff:
        return &GUID_ContainerFormatTiff;
    case kFormatNone:
        break;
    }
    return &GUID_ContainerFormatPng;
}

// The encoder must take 24-bit BGR as it stands: converting here would need
// a second copy of every block.
static HRESULT StartFrame(IWICImagingFactory* factory, ImageFormat format, int32_t width, int32_t height,
                          double dpi_x, double dpi_y, SystemEncoder* encoder, int* format_refused)
{
    IPropertyBag2* options = nullptr;
    WICPixelFormatGUID pixel_format = GUID_WICPixelFormat24bppBGR;
    // Each step runs only if the one before succeeded, in the order WIC demands: a frame is
    // initialised before its size, resolution and pixel format are set.
    HRESULT result = factory->CreateEncoder(*ContainerOf(format), nullptr, &encoder->encoder);
    if (SUCCEEDED(result)) result = encoder->encoder->Initialize(encoder->stream, WICBitmapEncoderNoCache);
    if (SUCCEEDED(result)) result = encoder->encoder->CreateNewFrame(&encoder->frame, &options);
    if (SUCCEEDED(result)) result = encoder->frame->Initialize(options);
    if (SUCCEEDED(result))
        result = encoder->frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height));
    // A resolution of zero or less becomes 96 on that axis alone: 300 by 0 is stored as 300 by 96.
    if (SUCCEEDED(result))
        result = encoder->frame->SetResolution(dpi_x > 0.0 ? dpi_x : 96.0, dpi_y > 0.0 ? dpi_y : 96.0);
    // SetPixelFormat can succeed and still put another format, one the encoder prefers, into
    // pixel_format; without the comparison below, BGR bytes would be written under that other
    // layout.
    if (SUCCEEDED(result)) result = encoder->frame->SetPixelFormat(&pixel_format);
    if (SUCCEEDED(result) && !IsEqualGUID(pixel_format, GUID_WICPixelFormat24bppBGR)) {
        *format_refused = 1;
        result = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    }
    ReleaseInterface(options);
    return result;
}

// The encoder's failure: the file's own when a write failed (the encoder's
// code for it says less), else the encoder's.
static void EncoderFailure(const SystemEncoder& encoder, HRESULT result, char (&why)[kReasonSize])
{
    if (encoder.output->write_failed)
        SetReason(why, "%s", encoder.output->why);
    else
        SetReason(why, "%s", DescribeSystemError(static_cast<unsigned long>(result)));
}

// After a failure past the first allocation, *begun still points to the half-built encoder, which
// the caller has to hand to EndSystemEncoder. The output is borrowed and must outlive the
// encoder's use, since failure reports read it.
int BeginSystemEncoder(const SystemCodecs& codecs, ImageFormat format, OutputFile* output,
                       WriteBuffer* buffer, int32_t width, int32_t height, double dpi_x, double dpi_y,
                       SystemEncoder** begun, char (&why)[kReasonSize])
{
    *begun = nullptr;
    SystemEncoder* encoder = static_cast<SystemEncoder*>(calloc(1, sizeof(SystemEncoder)));
    if (!encoder) {
        SetReason(why, "not enough memory");
        return 0;
    }
    *begun = encoder;
    encoder->output = output;
    encoder->stream = static_cast<IStream*>(CreateOutputStream(output, buffer));
    encoder->stride = 3 * static_cast<size_t>(width);
    encoder->block_capacity = RowsPerBlock(encoder->stride);
    // With room for 40 rows and a height of 10, the capacity becomes 10 and the tenth row sends
    // the block.
    if (encoder->block_capacity > static_cast<size_t>(height))
        encoder->block_capacity = static_cast<size_t>(height);
    encoder->block = static_cast<uint8_t*>(malloc(encoder->stride * encoder->block_capacity));
    if (!encoder->block || !encoder->stream) {
        SetReason(why, "not enough memory for a row of %d pixels", width);
        return 0;
    }
    int format_refused = 0;
    HRESULT result = StartFrame(FactoryOf(codecs), format, width, height, dpi_x, dpi_y, encoder, &format_refused);
    if (SUCCEEDED(result)) return 1;
    if (format_refused)
        SetReason(why, "the %s encoder does not take 24-bit colour", ImageFormatName(format));
    else
        EncoderFailure(*encoder, result, why);
    return 0;
}

static HRESULT WriteBlock(SystemEncoder* encoder)
{
    if (encoder->block_rows == 0) return S_OK;
    HRESULT result = encoder->frame->WritePixels(
        static_cast<UINT>(encoder->block_rows), static_cast<UINT>(encoder->stride),
        static_cast<UINT>(encoder->stride * encoder->block_rows), encoder->block);
    // Reset even after a failure, so that the next row goes to the front of the block and not past
    // its end.
    encoder->block_rows = 0;
    return result;
}

// A return of 1 may mean only that the row was stored: with a capacity of 4, three rows are copied
// and the fourth triggers the write, so an error can surface rows late.
int WriteSystemRow(SystemEncoder* encoder, const uint8_t* bgr, char (&why)[kReasonSize])
{
    memcpy(encoder->block + encoder->stride * encoder->block_rows, bgr, encoder->stride);
    encoder->block_rows += 1;
    if (encoder->block_rows < encoder->block_capacity) return 1;
    HRESULT result = WriteBlock(encoder);
    if (SUCCEEDED(result)) return 1;
    EncoderFailure(*encoder, result, why);
    return 0;
}

int FinishSystemEncoder(SystemEncoder* encoder, char (&why)[kReasonSize])
{
    // A last, partly filled block goes out first; WIC then wants the frame committed before the
    // encoder.
    HRESULT result = WriteBlock(encoder);
    if (SUCCEEDED(result)) result = encoder->frame->Commit();
    if (SUCCEEDED(result)) result = encoder->encoder->Commit();
    // An encoder that went on after a failed write has not made the file.
    if (SUCCEEDED(result) && !encoder->output->write_failed) return 1;
    // result can be a success here, when only write_failed is set; EncoderFailure then takes the
    // output's own reason.
    EncoderFailure(*encoder, result, why);
    return 0;
}

// Releases the frame before its encoder, and the encoder before the stream it writes to. Nothing
// is committed here, and the OutputFile stays with its owner.
void EndSystemEncoder(SystemEncoder* encoder)
{
    if (!encoder) return;
    free(encoder->block);
    ReleaseInterface(encoder->frame);
    ReleaseInterface(encoder->encoder);
    ReleaseInterface(encoder->stream);
    free(encoder);
}

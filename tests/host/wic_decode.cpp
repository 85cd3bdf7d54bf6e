// Decodes an image file with the Windows Imaging Component and writes its
// pixels as a binary PPM file, so that the tests can hold the files zqhost
// writes against the system's own decoder as well as ImageMagick's.
//
//   zqhost_wic_decode IN OUT.ppm     (exit 0 when decoded, 1 when not)
#include <windows.h>
#include <wincodec.h>

#include <cstdio>
#include <vector>

// Gives 1, the exit status for a failure, so a caller can report and return in one statement.
static int Fail(const char* what, HRESULT result)
{
    fprintf(stderr, "wic_decode: %s failed: 0x%08lX\n", what, static_cast<unsigned long>(result));
    return 1;
}

// Writes to out only after all pixels are decoded, so a failed decode leaves the output empty. The
// caller keeps ownership of factory and out.
static int Decode(IWICImagingFactory* factory, const wchar_t* path, FILE* out)
{
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    HRESULT result = factory->CreateDecoderFromFilename(path, nullptr, GENERIC_READ,
                                                        WICDecodeMetadataCacheOnDemand, &decoder);
    if (FAILED(result)) return Fail("opening the file", result);
    result = decoder->GetFrame(0, &frame);
    // Each step runs only if the one before succeeded, so result keeps the first failure and the
    // releases below are still reached.
    if (SUCCEEDED(result)) result = factory->CreateFormatConverter(&converter);
    if (SUCCEEDED(result))
        result = converter->Initialize(frame, GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone,
                                       nullptr, 0.0, WICBitmapPaletteTypeCustom);
    UINT width = 0;
    UINT height = 0;
    if (SUCCEEDED(result)) result = converter->GetSize(&width, &height);
    std::vector<BYTE> pixels;
    if (SUCCEEDED(result)) {
        // The size_t factor widens the product beyond 32 bits in a 64-bit build. Rows are
        // unpadded, as PPM needs: width 5 gives a stride of 15, not 16.
        pixels.resize(size_t{3} * width * height);
        result = converter->CopyPixels(nullptr, 3 * width, static_cast<UINT>(pixels.size()), pixels.data());
    }
    if (converter) converter->Release();
    if (frame) frame->Release();
    decoder->Release();
    if (FAILED(result)) return Fail("decoding", result);
    fprintf(out, "P6\n%u %u\n255\n", width, height);
    for (size_t i = 0; i < pixels.size(); i += 3) {
        // PPM wants red first: stored bytes 10, 20, 30 go out as 30, 20, 10.
        BYTE rgb[3] = {pixels[i + 2], pixels[i + 1], pixels[i]};
        fwrite(rgb, 1, 3, out);
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fputs("usage: zqhost_wic_decode IN OUT.ppm\n", stderr);
        return 2;
    }
    wchar_t path[MAX_PATH];
    // Length -1 converts the terminating null too; the call gives 0 when the path does not fit.
    if (!MultiByteToWideChar(CP_ACP, 0, argv[1], -1, path, MAX_PATH)) return Fail("the path", E_INVALIDARG);
    FILE* out = fopen(argv[2], "wb");
    if (!out) return Fail("creating the output", E_FAIL);
    HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IWICImagingFactory* factory = nullptr;
    if (SUCCEEDED(result))
        result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_PPV_ARGS(&factory));
    int status = SUCCEEDED(result) ? Decode(factory, path, out) : Fail("starting WIC", result);
    if (factory) factory->Release();
    // fclose flushes buffered bytes, so a write error may first show here; an earlier failure is
    // not reported twice.
    if (fclose(out) != 0 && status == 0) status = Fail("writing the output", E_FAIL);
    return status;
}

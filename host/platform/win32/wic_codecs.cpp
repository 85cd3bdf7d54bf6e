// The imaging factory, and helpers shared by the decoder and the encoder.
#include "host/base/report.h"
#include "host/platform/system_error.h"
#include "host/platform/win32/wic.h"

int StartSystemCodecs(SystemCodecs* codecs)
{
    // Null marks codecs that are not started: StopSystemCodecs then returns at once and does not
    // end a COM start that never succeeded.
    codecs->factory = nullptr;
    HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // S_FALSE, for COM already started on this thread, passes as success and needs its own
    // CoUninitialize as well.
    if (FAILED(result)) {
        ReportError("cannot start COM for the imaging component: %s.",
                    DescribeSystemError(static_cast<unsigned long>(result)));
        return 0;
    }
    IWICImagingFactory* factory = nullptr;
    result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&factory));
    if (FAILED(result)) {
        ReportError("the Windows Imaging Component is not available: %s.",
                    DescribeSystemError(static_cast<unsigned long>(result)));
        CoUninitialize();
        return 0;
    }
    codecs->factory = factory;
    return 1;
}

void StopSystemCodecs(SystemCodecs* codecs)
{
    if (!codecs->factory) return;
    // The factory goes before COM is shut down, which may unload the DLL its code is in.
    FactoryOf(*codecs)->Release();
    codecs->factory = nullptr;
    CoUninitialize();
}

size_t RowsPerBlock(size_t stride)
{
    constexpr size_t kBlockBytes = size_t{4} << 20;
    // Rows of 6000 bytes give 4194304 / 6000 = 699 per block; a row longer than 4 MiB gives 0,
    // raised to 1 below.
    size_t rows = stride > 0 ? kBlockBytes / stride : 1;
    return rows > 0 ? rows : 1;
}

int WidePath(const char* path, wchar_t (&wide)[MAX_PATH])
{
    // The length -1 includes the terminating null in the conversion, so a result that fits is
    // always terminated.
    return MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) > 0;
}

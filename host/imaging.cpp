// The imaging factory, and helpers shared by image reading and writing.
#include "host/image.h"

#include "host/report.h"

// On success each call needs one StopImaging; on failure COM is already balanced here.
int StartImaging(IWICImagingFactory** factory)
{
    *factory = nullptr;
    HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (FAILED(result)) {
        ReportError("cannot start COM for the imaging component: %s.",
                    DescribeSystemError(static_cast<unsigned long>(result)));
        return 0;
    }
    result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(factory));
    if (FAILED(result)) {
        ReportError("the Windows Imaging Component is not available: %s.",
                    DescribeSystemError(static_cast<unsigned long>(result)));
        // Undoes the CoInitializeEx that succeeded above.
        CoUninitialize();
        return 0;
    }
    return 1;
}

void StopImaging(IWICImagingFactory* factory)
{
    // The factory goes first, since COM may unload its code once uninitialized.
    if (factory) factory->Release();
    CoUninitialize();
}

size_t RowsPerBlock(const HostImage& image)
{
    constexpr size_t kBlockBytes = size_t{16} << 20;
    // A stride of 6000 bytes gives 2796 rows; one above 16 MiB divides to 0 and is raised to 1.
    size_t rows = image.stride > 0 ? kBlockBytes / image.stride : 1;
    return rows > 0 ? rows : 1;
}

int WidePath(const char* path, wchar_t (&wide)[MAX_PATH])
{
    // Length -1 converts the terminating NUL too, so it must fit in MAX_PATH.
    return MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) > 0;
}

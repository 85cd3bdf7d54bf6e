// Helpers shared by the Windows Imaging Component codecs.
#pragma once

#include "host/codecs/system_codecs.h"

#include <windows.h>
#include <wincodec.h>

#include <cstddef>

inline IWICImagingFactory* FactoryOf(const SystemCodecs& codecs)
{
    return static_cast<IWICImagingFactory*>(codecs.factory);
}

inline void ReleaseInterface(IUnknown* object)
{
    if (object) object->Release();
}

// Rows handed to WIC per CopyPixels or WritePixels call for rows of `stride`
// bytes: blocks of a few MiB, so that the calls are few and one block of rows
// (and a format converter's scratch copy of it) weighs little.
size_t RowsPerBlock(size_t stride);

// The path as UTF-16 for WIC (converted from the ANSI code page); 0 when it
// does not fit.
int WidePath(const char* path, wchar_t (&wide)[MAX_PATH]);

// ZQ_MESH.dll has FilterProc alone: zqhost.exe runs it in bands of rows
// (host/apply/filter_bands.h).
#include "host/platform/native_filter.h"

int HostHasNativeFilter() { return 0; }

void* FindNativeFilter(const HostPlugin&) { return nullptr; }

NativeFilterResult RunNativeFilter(void*, const NativeFilterJob&, RowFlow*, const char** reason)
{
    *reason = "the plug-in has no native interface";
    return kNativeFilterRefused;
}

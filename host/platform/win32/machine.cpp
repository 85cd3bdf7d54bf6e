#include "host/platform/machine.h"

#include <windows.h>

uint64_t MachineMemoryBytes()
{
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

int MachineCoreCount()
{
    // Every processor group's, where a machine has more than 64.
    DWORD count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return count > 0 ? static_cast<int>(count) : 1;
}

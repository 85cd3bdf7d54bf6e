/*
 * Asks the system afresh on each call, through sysconf and the affinity mask, keeping no state.
 */
#include "host/platform/machine.h"

#include <sched.h>
#include <unistd.h>

uint64_t MachineMemoryBytes()
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return 0;
    // Widened before multiplying: 1048576 pages of 4096 bytes are 4294967296, too many for a
    // 32-bit long.
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
}

int MachineCoreCount()
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) return CPU_COUNT(&allowed);
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

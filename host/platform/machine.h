// What the machine has, for limits that scale with it.
#pragma once

#include <cstdint>

// The machine's physical memory in bytes; 0 when it cannot be told.
uint64_t MachineMemoryBytes();
// The processor cores this process may run on (natively its affinity mask,
// so that taskset and container limits count), at least 1.
int MachineCoreCount();

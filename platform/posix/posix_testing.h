// What the native tests see of the posix platform services beyond platform.h:
// counters kept by posix_testing.cpp, which the test build links in place of
// the shipped posix_product.cpp. The host's progress record is ZqMeshProgress
// of include/zq_mesh.h.
#pragma once

#include <cstddef>
#include <cstdint>

// How many wait cursors are shown at the moment (0 when none is).
int PosixWaitCursorDepth();

// Makes writes of record files fail once this many bytes of a file have been
// written; -1 (the default) lets every write through.
void PosixSetRecordWriteLimit(int64_t bytes);

// Bytes in memory blocks now, and the most held at once since the last reset.
size_t PosixBlockBytesHeld();
size_t PosixBlockBytesPeak();
void PosixResetBlockBytesPeak();

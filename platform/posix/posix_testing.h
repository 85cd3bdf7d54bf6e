// What the native tests see of the posix platform services.
#pragma once

#include <cstddef>
#include <cstdint>

// The host window of the native build: FilterProc's window argument points at
// one of these, and every message sent to it is handed to `receive`.
struct PosixHostWindow {
    void (*receive)(PosixHostWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
    void* context;
};

// How many wait cursors are shown at the moment (0 when none is).
int PosixWaitCursorDepth();

// Makes writes of record files fail once this many bytes have been written in
// total; -1 (the default) lets every write through.
void PosixSetRecordWriteLimit(int64_t bytes);

// Bytes in memory blocks now, and the most held at once since the last reset.
size_t PosixBlockBytesHeld();
size_t PosixBlockBytesPeak();
void PosixResetBlockBytesPeak();

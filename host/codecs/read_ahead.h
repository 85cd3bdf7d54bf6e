// Rows decoded ahead on a thread of their own, so that a forward-only
// decoder (PNG, JPEG) works while the filter and the writer work on the rows
// before: a ring of rows between the decoder's thread and the caller's.
//
// While it runs, the thread alone calls the reader; the caller takes the
// rows in order. Stopping it hands the reader back, at the row it would give
// next.
#pragma once

#include "host/codecs/codec.h"

#include <cstddef>
#include <cstdint>

struct ReadAhead;

// The bytes of rows the ring holds, about (at least kReadAheadLeastRows).
constexpr size_t kReadAheadBytes = size_t{2} << 20;
constexpr int32_t kReadAheadLeastRows = 16;

// Starts reading rows first … height - 1 of the reader (whose next row is
// `first`), each row_bytes long. 0 when no thread or no memory is to be had:
// the caller then reads the rows itself.
int StartReadAhead(const ImageReaderOps* ops, ImageReader* reader, int32_t first, int32_t height, size_t row_bytes,
                   ReadAhead** ahead);
// The next row in order (waiting for it): 0 with the reader's reason when
// the reader failed at it.
int TakeReadAheadRow(ReadAhead* ahead, uint8_t* samples, char (&why)[kReasonSize]);
// Stops the thread after the row it is reading and frees the ring. Gives the
// row the reader gives next, and in *failed 1 when the reader failed (its
// state is then lost). Nothing for null.
int32_t StopReadAhead(ReadAhead* ahead, int* failed);

// A zlib stream (RFC 1950) around one deflate block with the fixed Huffman
// codes: simple, and small enough for smooth pictures once they are filtered.
#pragma once

#include "patterns/pattern_set.h"

#include <cstddef>
#include <cstdint>

uint32_t Adler32(const uint8_t* data, size_t size);
// data must be shorter than 2 GiB (positions are 32-bit).
ByteVector ZlibCompress(const ByteVector& data);

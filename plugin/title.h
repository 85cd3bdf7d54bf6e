// The filter's title.
#pragma once

#include "include/zq_mesh.h"

#include <cstdint>

// Windows: loads string string_id of the module into the title buffer (at
// most 249 characters); when it cannot, the buffer keeps what it held and a
// message box says so. Gives the title buffer.
const char* LoadTitle(int string_id);

// Copies the title with its NUL into `title` (at least 250 bytes), stores 1 and
// 10 into the two integers. Always 1. Windows takes the title from the string
// table (title.cpp), the native library has it as a constant (title_native.cpp).
extern "C" ZQ_MESH_EXPORT int ZQ_MESH_CDECL FilterGetTitle(void* first, char* title, int32_t* third,
                                                           int32_t* fourth);

// The filter's title.
#pragma once

#include "include/zq_mesh.h"

#include <cstdint>
#include <type_traits>

// Windows: loads string string_id of the module into the title buffer (at
// most 249 characters); when it cannot, the buffer keeps what it held and a
// message box says so. Gives the title buffer.
const char* LoadTitle(int string_id);

// Copies the title with its NUL into `title` (at least 250 bytes), stores 1 and
// 10 into the two integers. Always 1. Windows takes the title from the string
// table (title.cpp), the native library has it as a constant (title_native.cpp).
extern "C" ZQ_MESH_EXPORT int ZQ_MESH_CDECL FilterGetTitle(void* first, char* title, int32_t* third,
                                                           int32_t* fourth);
// Exactly the type of the host interface, so that a change on either side
// stops the build instead of a host's call.
static_assert(std::is_same<decltype(&FilterGetTitle), FilterGetTitleProc>::value,
              "FilterGetTitle has the type hosts call");

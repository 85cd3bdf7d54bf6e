// FilterGetTitle of the native library: the title is a constant here, where
// the Windows module takes it from its string table.
#include "plugin/title.h"

#include <cstring>

static constexpr char kNativeTitle[] = "Muster";

extern "C" int ZQ_MESH_CDECL FilterGetTitle(void*, char* title, int32_t* third, int32_t* fourth)
{
    memcpy(title, kNativeTitle, sizeof kNativeTitle);
    *third = 1;
    *fourth = 10;
    return 1;
}

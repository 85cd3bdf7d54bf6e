// FilterGetTitle: the filter's title for the host's menu, from the string table.
#include "plugin/title.h"

#include "plugin/module.h"
#include "resources/resource_ids.h"

#include <windows.h>

#include <cstring>

// Static, so the pointer LoadTitle gives stays valid after it returns; a later load overwrites the
// same text.
static char title_buffer[256];

const char* LoadTitle(int string_id)
{
    if (LoadStringA(static_cast<HINSTANCE>(module_instance), static_cast<UINT>(string_id),
                    title_buffer, 250) == 0) {
        char text[256];
        wsprintfA(text, "id[%d]LoadString error", string_id);  // at most 33 characters
        MessageBoxA(nullptr, text, "error", MB_OK | MB_ICONINFORMATION);
    }
    return title_buffer;
}

extern "C" int ZQ_MESH_CDECL FilterGetTitle(void*, char* title, int32_t* third, int32_t* fourth)
{
    LoadTitle(IDS_FILTER_TITLE);
    // The length is measured up to the NUL and one is added to copy it too; the load limit of 250
    // keeps this within the host's buffer.
    memcpy(title, title_buffer, strlen(title_buffer) + 1);
    *third = 1;
    *fourth = 10;
    return 1;
}

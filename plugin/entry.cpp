// The module's entry point: records the instance handle and the module's
// folder. The module has no C runtime start-up of its own; nothing in it needs
// one (no static constructors, no imported data, no thread-local storage).
#include "plugin/entry.h"

#include "plugin/module.h"

#include <cstring>

void ComputeModuleDir(HINSTANCE instance, char (&destination)[kPathSize])
{
    char file_name[MAX_PATH + 1] = {};
    DWORD length = GetModuleFileNameA(instance, file_name, MAX_PATH);
    destination[0] = '\0';
    // A truncated name (length MAX_PATH) is no path to trust.
    if (length == 0 || length >= MAX_PATH) return;
    // CharNextA walks whole characters, so the trail byte of a double-byte
    // character is never taken for a backslash.
    char* after_last_backslash = nullptr;
    for (char* p = file_name; *p; p = CharNextA(p))
        if (*p == '\\') after_last_backslash = p + 1;
    if (!after_last_backslash) return;
    size_t folder_length = static_cast<size_t>(after_last_backslash - file_name);
    if (folder_length >= kPathSize) return;
    memcpy(destination, file_name, folder_length);
    destination[folder_length] = '\0';
}

extern "C" BOOL WINAPI _DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        module_instance = instance;
        ComputeModuleDir(instance, module_dir);
    }
    return TRUE;
}

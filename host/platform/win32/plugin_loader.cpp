/*
 * Loads a plug-in DLL into a HostPlugin, finds its exports and frees it again. The lookup needs
 * the module and path that a successful load stored, and addresses it returned must not be used
 * after the unload. Failures to load or find are reported here, so callers need only test for 0 or
 * null.
 */
#include "host/platform/plugin_loader.h"

#include "host/base/report.h"
#include "host/platform/system_error.h"

#include <windows.h>

#include <cstring>

int LoadHostPlugin(const char* path, HostPlugin* plugin)
{
    // Cleared before the first check, so that unloading after a failed load finds a null module
    // and does nothing.
    memset(plugin, 0, sizeof *plugin);
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ReportError("plug-in not found: '%s'.", path);
        return 0;
    }
    // No system error boxes: a broken file is reported here, on stderr.
    UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // Taken before the error mode is restored, since a later system call may overwrite it.
    DWORD error = GetLastError();
    SetErrorMode(old_mode);
    if (!module) {
        if (error == ERROR_BAD_EXE_FORMAT)
            ReportError("cannot load the plug-in '%s': it is not a %d-bit DLL.", path,
                        static_cast<int>(sizeof(void*) * 8));
        else
            ReportError("cannot load the plug-in '%s': %s.", path, DescribeSystemError(error));
        return 0;
    }
    plugin->module = module;
    BuildPath(plugin->path, path, "");
    return 1;
}

void* FindPluginExport(const HostPlugin& plugin, const char* name)
{
    void* address = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(plugin.module), name));
    if (!address) ReportError("the plug-in '%s' has no export %s.", plugin.path, name);
    return address;
}

void UnloadHostPlugin(HostPlugin* plugin)
{
    if (plugin->module) FreeLibrary(static_cast<HMODULE>(plugin->module));
    plugin->module = nullptr;
}

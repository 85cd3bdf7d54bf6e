// Loading the plug-in natively: dlopen and dlsym.
#include "host/platform/plugin_loader.h"

#include "host/base/report.h"

#include <cstdio>
#include <cstring>

#include <dlfcn.h>
#include <sys/stat.h>

// dlerror's text, less the path it begins with, with what the common ways of
// not being a library of this system say put plainly.
static const char* WhyNotLoaded(const char* error, const char* opened)
{
    static char why[256];
    if (!error) return "the loader gives no reason";
    size_t opened_length = strlen(opened);
    if (!strncmp(error, opened, opened_length) && !strncmp(error + opened_length, ": ", 2))
        error += opened_length + 2;
    static const char* const kNotALibrary[] = {"invalid ELF header", "file too short", "wrong ELF class",
                                               "ELF file's phentsize", "ELF file OS ABI", "ELF file data encoding"};
    for (const char* phrase : kNotALibrary) {
        if (!strstr(error, phrase)) continue;
        snprintf(why, sizeof why, "it is not a %d-bit shared library", static_cast<int>(sizeof(void*) * 8));
        return why;
    }
    snprintf(why, sizeof why, "%s", error);
    return why;
}

int LoadHostPlugin(const char* path, HostPlugin* plugin)
{
    memset(plugin, 0, sizeof *plugin);
    struct stat info;
    if (stat(path, &info) != 0 || S_ISDIR(info.st_mode)) {
        ReportError("plug-in not found: '%s'.", path);
        return 0;
    }
    // A bare file name would send dlopen through the system's library search
    // path; the plug-in is the file of that name in the current folder.
    char local[kPathSize + 2];
    const char* opened = path;
    if (!strchr(path, '/')) {
        snprintf(local, sizeof local, "./%s", path);
        opened = local;
    }
    void* module = dlopen(opened, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        ReportError("cannot load the plug-in '%s': %s.", path, WhyNotLoaded(dlerror(), opened));
        return 0;
    }
    plugin->module = module;
    BuildPath(plugin->path, path, "");
    return 1;
}

void* FindPluginExport(const HostPlugin& plugin, const char* name)
{
    void* address = dlsym(plugin.module, name);
    if (!address) ReportError("the plug-in '%s' has no export %s.", plugin.path, name);
    return address;
}

void UnloadHostPlugin(HostPlugin* plugin)
{
    if (plugin->module) dlclose(plugin->module);
    plugin->module = nullptr;
}

/*
 * Copies a shared library into a folder, opens the copy and looks up one function in it; a step
 * that fails prints its reason and gives null.
 */
#include "bench/loaded_filter.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include <dlfcn.h>

FilterProcProc LoadFilterFromLibrary(const char* library_path, const std::string& module_folder)
{
    const std::string copy = module_folder + "libzq_mesh.so";
    std::error_code error;
    std::filesystem::copy_file(library_path, copy, std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        fprintf(stderr, "cannot copy %s: %s\n", library_path, error.message().c_str());
        return nullptr;
    }
    // RTLD_NOW resolves the functions here, not during a timed run; RTLD_LOCAL keeps the library's
    // symbols out of later lookups.
    void* library = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "cannot load %s: %s\n", copy.c_str(), dlerror());
        return nullptr;
    }
    auto filter = reinterpret_cast<FilterProcProc>(dlsym(library, "FilterProc"));
    if (!filter) fprintf(stderr, "%s has no FilterProc\n", library_path);
    return filter;
}

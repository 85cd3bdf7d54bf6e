#include "plugin/pattern_folder.h"

#include "pattern/convert.h"
#include "platform/platform.h"
#include "plugin/module.h"
#include "plugin/settings.h"

int PatternFolderPath(char (&path)[kPathSize], const char* name)
{
    return BuildPathInFolder(path, module_dir, kPatternFolder, name);
}

PackedDib* LoadSelectedPattern(int32_t* width, int32_t* height)
{
    char path[kPathSize];
    // The name comes from the settings file, which anyone may have written: a
    // folder part or a folder's name would lead the path out of the pattern
    // folder, so such a name is a missing pattern. (A name that fits the path
    // has its NUL within the field.)
    if (!PatternFolderPath(path, mesh_settings.pattern_name) || !IsPlainFileName(mesh_settings.pattern_name))
        return nullptr;
    PackedDib* pattern = LoadPattern24(path);
    if (!pattern) return nullptr;
    uint32_t bits_per_pixel = 0;
    GetDibInfo(pattern, width, height, &bits_per_pixel);
    // A pattern without a row or a column cannot be tiled.
    if (*width < 1 || *height < 1) {
        FreeBlock(pattern);
        return nullptr;
    }
    return pattern;
}

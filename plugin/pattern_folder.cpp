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
    if (!PatternFolderPath(path, mesh_settings.pattern_name)) return nullptr;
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

/*
 * Lays a command line's pattern and colour over the shared mesh_settings record, which must be
 * loaded beforehand.
 */
#include "host/cli/settings_options.h"

#include "plugin/settings.h"

#include <cstring>

int ChangesSettings(const HostCommandLine& line) { return line.pattern != nullptr || line.has_color; }

void SetSettingsFromLine(const HostCommandLine& line, const char* pattern_name)
{
    // At most 255 characters, so the NUL fits.
    if (pattern_name) memcpy(mesh_settings.pattern_name, pattern_name, strlen(pattern_name) + 1);
    // Black is 0,0,0, so has_color, not the values, tells a given colour.
    if (line.has_color) {
        mesh_settings.red = line.red;
        mesh_settings.green = line.green;
        mesh_settings.blue = line.blue;
    }
}

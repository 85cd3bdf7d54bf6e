#include "host/cli/settings_options.h"

#include "plugin/settings.h"

#include <cstring>

int ChangesSettings(const HostCommandLine& line) { return line.pattern != nullptr || line.has_color; }

void SetSettingsFromLine(const HostCommandLine& line)
{
    // The parser took names of at most 255 characters, so the NUL fits.
    if (line.pattern) memcpy(mesh_settings.pattern_name, line.pattern, strlen(line.pattern) + 1);
    if (line.has_color) {
        mesh_settings.red = line.red;
        mesh_settings.green = line.green;
        mesh_settings.blue = line.blue;
    }
}

// The settings a command line gives: --pattern and --color over the record.
#pragma once

#include "host/cli/command_line.h"

// 1 when the line sets the pattern or the colour.
int ChangesSettings(const HostCommandLine& line);

// Sets pattern_name (the name the line's --pattern came to, at most 255
// characters; null to keep the loaded one) and the line's colour into
// mesh_settings. The other bytes (the reserved word, the name field after
// its NUL) stay as loaded.
void SetSettingsFromLine(const HostCommandLine& line, const char* pattern_name);

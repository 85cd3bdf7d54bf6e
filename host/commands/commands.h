// The commands; each returns the program's exit status.
#pragma once

#include "host/cli/command_line.h"

int RunTitle(const HostCommandLine& line);
int RunApply(const HostCommandLine& line);
int RunConfig(const HostCommandLine& line);
int RunPatterns(const HostCommandLine& line);
int RunOptions(const HostCommandLine& line);

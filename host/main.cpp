// zqhost: loads the filter plug-in as an image editor does and drives it from
// the command line.
#include "host/command_line.h"
#include "host/commands.h"
#include "host/exit_codes.h"

int main(int argc, char** argv)
{
    HostCommandLine line;
    if (!ParseCommandLine(argc - 1, argv + 1, &line)) return kExitUsage;
    switch (line.command) {
    case kCommandHelp:
        PrintUsage(false);
        return kExitOk;
    case kCommandTitle:
        return RunTitle(line);
    case kCommandApply:
        return RunApply(line);
    case kCommandConfig:
        return RunConfig(line);
    case kCommandOptions:
        return RunOptions(line);
    case kCommandNone:
        break;
    }
    return kExitUsage;
}

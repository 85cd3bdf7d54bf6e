// zqhost: loads the filter plug-in as an image editor does and drives it from
// the command line.
#include "host/base/exit_codes.h"
#include "host/cli/command_line.h"
#include "host/cli/command_table.h"
#include "host/commands/commands.h"
#include "host/platform/interrupts.h"
#include "zq_version.h"

#include <cstdio>

static int RunHelp(const HostCommandLine& line)
{
    const CommandDescription* topic = DescribeCommand(line.help_topic);
    if (topic)
        PrintCommandUsage(*topic, stdout);
    else
        PrintCommandList(stdout);
    return kExitOk;
}

int main(int argc, char** argv)
{
    // From the start: a fault in any command ends it with a status of its own.
    WatchCrashes();
    HostCommandLine line;
    if (!ParseCommandLine(argc - 1, argv + 1, &line)) return kExitUsage;
    switch (line.command) {
    case kCommandHelp:
        return RunHelp(line);
    case kCommandVersion:
        printf("zqhost %s\n%s\n%s: free to use, copy, change and pass on, without warranty (see LICENSE).\n",
               ZQ_VERSION_TEXT, ZQ_COPYRIGHT_TEXT, ZQ_LICENSE_TEXT);
        return kExitOk;
    case kCommandTitle:
        return RunTitle(line);
    case kCommandApply:
        return RunApply(line);
    case kCommandConfig:
        return RunConfig(line);
    case kCommandPatterns:
        return RunPatterns(line);
    case kCommandOptions:
        return RunOptions(line);
    case kCommandNone:
        break;
    }
    return kExitUsage;
}

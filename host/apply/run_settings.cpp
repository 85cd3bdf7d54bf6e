#include "host/apply/run_settings.h"

#include "host/base/report.h"
#include "host/platform/interrupts.h"
#include "host/platform/run_folder.h"
#include "plugin/settings.h"

static char run_folder[kPathSize];  // ends in the separator; empty when there is none

// Also the interrupt's cleanup, which runs holding the interrupt lock.
static void RemoveRunSettings()
{
    if (!run_folder[0]) return;
    RemoveRunFolder(run_folder);
    run_folder[0] = '\0';
}

int BeginRunSettings(char (&dir)[kPathSize])
{
    WatchInterrupts(RemoveRunSettings);
    HoldInterrupts();
    int made = MakeRunFolder(run_folder);
    if (made && !SaveSettings(run_folder)) {
        ReportError("cannot write the run's settings into '%s'.", run_folder);
        RemoveRunSettings();
        made = 0;
    }
    if (!made) run_folder[0] = '\0';
    ReleaseInterrupts();
    if (made) BuildPath(dir, run_folder, "");
    return made;
}

void EndRunSettings()
{
    HoldInterrupts();
    RemoveRunSettings();
    ReleaseInterrupts();
}

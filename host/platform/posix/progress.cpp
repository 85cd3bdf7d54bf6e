// Progress natively: the plug-in calls the ZqMeshProgress record's function
// on the host's thread, inside FilterProc.
#include "host/platform/progress.h"

#include "host/rows/progress_bar.h"

static void OnProgress(void*, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    if (message == kProgressMessage) ShowProgress(wparam, lparam);
}

static ZqMeshProgress progress_record = {OnProgress, nullptr};

void* BeginDesktopStart() { return nullptr; }

void EndDesktopStart(void*) {}

void* CreateProgressWindow()
{
    return &progress_record;
}

void DestroyProgressWindow(void*) {}

// What receives the plug-in's progress messages and draws the console
// progress bar on stderr (host/rows/progress_bar.h): a message-only window on
// Windows, the ZqMeshProgress record of include/zq_mesh.h natively.
#pragma once

#include "include/zq_mesh.h"

// Under Wine the first window of a process waits for the desktop process to
// start, which forks this one: started on a thread of its own before the image
// is read, the wait overlaps the reading and the fork copies little. Null when
// no thread could be had (the window then starts the desktop itself), and
// always natively, where there is no desktop to wait for.
void* BeginDesktopStart();
// Waits for that thread and releases it; nothing for null.
void EndDesktopStart(void* thread);

// What the plug-in's FilterProc takes as its window; null with a message when
// it cannot be created.
void* CreateProgressWindow();
void DestroyProgressWindow(void* window);

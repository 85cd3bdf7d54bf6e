// The window that receives the plug-in's progress messages, and the console
// progress bar it draws on stderr.
#pragma once

#include "include/zq_mesh.h"

// Under Wine the first window of a process waits for the desktop process to
// start, which forks this one: started on a thread of its own before the image
// is read, the wait overlaps the reading and the fork copies little. Null when
// no thread could be had (the window then starts the desktop itself).
void* BeginDesktopStart();
// Waits for that thread and releases it; nothing for null.
void EndDesktopStart(void* thread);

// A message-only window (it needs no display) that draws the bar; null with a
// message when it cannot be created.
void* CreateProgressWindow();
void DestroyProgressWindow(void* window);

// 1 once the end message has arrived.
int ProgressFinished();

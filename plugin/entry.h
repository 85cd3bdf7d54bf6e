// Windows side of the module start-up.
#pragma once

#include "platform/paths.h"

#include <windows.h>

// The folder of the module file, cut after its last backslash, or an empty
// text when the name is too long for the destination.
void ComputeModuleDir(HINSTANCE instance, char (&destination)[kPathSize]);

extern "C" BOOL WINAPI _DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID reserved);

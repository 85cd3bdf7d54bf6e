#include "host/platform/terminal.h"

#include <windows.h>

// Only a console has a console mode: a file or a pipe has none.
int StandardErrorIsTerminal()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

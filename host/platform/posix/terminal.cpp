/*
 * Asks isatty about the stderr descriptor itself, so a redirected stderr gives 0.
 */
#include "host/platform/terminal.h"

#include <unistd.h>

int StandardErrorIsTerminal() { return isatty(STDERR_FILENO); }

// Whether standard error is a terminal a person watches, so that zqhost draws
// its progress bar there and writes plain lines into a log.
#pragma once

// 1 when stderr is a terminal: isatty natively, a console handle on Windows
// (under Wine a stderr redirected to a file is none).
int StandardErrorIsTerminal();

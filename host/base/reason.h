// Why a step failed, as a short phrase for a one-line message ("the file is
// cut short", "its folder does not exist"). The step that fails fills it; the
// caller puts it into the sentence it prints.
#pragma once

#include "host/base/report.h"

#include <cstddef>

constexpr size_t kReasonSize = 256;

// Gives 0, so that a failure can end with `return SetReason(...)`.
int SetReason(char (&why)[kReasonSize], const char* format, ...) ZQ_PRINTF_FORMAT(2, 3);

// Running the picker on a thread made for that one run.
//
// Under Wine a thread's GetAsyncKeyState answers "up" from a cache for 50 ms
// after its last real look, unless the process has seen a key change since;
// a SendInput from another thread does not count as one. A press that comes
// within 50 ms of a polling loop's last look on the same thread therefore
// ends the next loop at once. A thread of its own has no cache, and its
// cursor display count starts at 0.
#pragma once

#include "support/picker_driver.h"

#include <windows.h>

#include <cstdint>
#include <functional>

// RunPicker on a new thread; after runs on that thread once the picker has
// closed (for what only the picker's own thread can read).
PickerOutcome RunPickerOnNewThread(int32_t red, int32_t green, int32_t blue,
                                   const std::function<void(HWND dialog)>& drive,
                                   const std::function<void()>& after = {});

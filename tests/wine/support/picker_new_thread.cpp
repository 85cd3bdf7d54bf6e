/*
 * Runs RunPicker on a std::thread and joins it before returning, so the variables captured by
 * reference outlive the thread and outcome is complete.
 */
#include "support/picker_new_thread.h"

#include <thread>

PickerOutcome RunPickerOnNewThread(int32_t red, int32_t green, int32_t blue,
                                   const std::function<void(HWND dialog)>& drive,
                                   const std::function<void()>& after)
{
    PickerOutcome outcome = {};
    std::thread picker_thread([&] {
        outcome = RunPicker(red, green, blue, drive);
        if (after) after();
    });
    picker_thread.join();
    return outcome;
}

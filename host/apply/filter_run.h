// One image's rows through the plug-in: through its native interface where
// the session found one (libzq_mesh.so), so that a failed row ends the run
// at once; else through FilterProc in bands of rows (host/apply/filter_bands.h),
// the run ending after the band in which a row failed.
#pragma once

#include "host/apply/apply.h"
#include "host/rows/row_callbacks.h"

#include <cstdint>
#include <mutex>

// Runs the filter over the flow's rows, an image width × height, with the
// progress bar. kExitOk once the plug-in has stopped or gone through the
// rows (the flow then tells what became of them); kExitFilterFailed with a
// message when it could not start, with session->filter_refused set when its
// pattern cannot be had, which every later file would meet alike.
// Held while the host's own settings record (mesh_settings) or pattern
// folder (module_dir) is used: files on other threads use them too.
extern std::mutex host_settings_lock;

int RunFilterOverRows(ApplySession* session, RowFlow* flow, int32_t width, int32_t height);

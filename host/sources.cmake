# zqhost's platform-free part: the commands, the command line, batch
# planning, settings options, the folders, the patterns listing and the
# sheet's layout, the apply steps with their row sources, sinks and file
# windows, the progress bar. Built into both hosts and, natively, into the
# library its tests link; the platform's part is in host/win32 and host/posix.
set(ZQ_HOST_PURE_SOURCES
    host/command_line.cpp
    host/command_table.cpp
    host/command_title.cpp
    host/command_apply.cpp
    host/command_apply_batch.cpp
    host/command_config.cpp
    host/command_options.cpp
    host/folders.cpp
    host/path_text.cpp
    host/wildcard.cpp
    host/batch_plan.cpp
    host/nearest_names.cpp
    host/settings_options.cpp
    host/pattern_files.cpp
    host/pattern_listing.cpp
    host/pattern_sheet.cpp
    host/command_patterns.cpp
    host/report.cpp
    host/image_formats.cpp
    host/reason.cpp
    host/file_window.cpp
    host/write_buffer.cpp
    host/row_source.cpp
    host/row_sink.cpp
    host/row_callbacks.cpp
    host/sheet_png.cpp
    host/progress_bar.cpp
    host/run_settings.cpp
)
# The program's entry, platform-free too; kept apart so that the test
# programs, which bring their own, never link it. Absolute already.
set(ZQ_HOST_MAIN_SOURCE ${CMAKE_CURRENT_LIST_DIR}/main.cpp)

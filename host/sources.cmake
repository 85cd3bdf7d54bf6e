# zqhost's sources, room by room. The platform-free part is built into both
# hosts and, natively, into the library its tests link; each seam header of
# host/platform/ has one implementation of the same name in
# host/platform/win32/ and host/platform/posix/.
set(ZQ_HOST_PURE_SOURCES
    host/base/folders.cpp
    host/base/path_text.cpp
    host/base/printable_text.cpp
    host/base/reason.cpp
    host/base/report.cpp
    host/rows/painted_rows.cpp
    host/rows/progress_bar.cpp
    host/rows/row_callbacks.cpp
    host/rows/row_sink.cpp
    host/rows/write_buffer.cpp
    host/patterns/nearest_names.cpp
    host/patterns/pattern_choice.cpp
    host/patterns/pattern_files.cpp
    host/patterns/pattern_listing.cpp
    host/patterns/pattern_sheet.cpp
    host/patterns/sheet_png.cpp
    host/apply/apply.cpp
    host/apply/batch_plan.cpp
    host/apply/filter_bands.cpp
    host/apply/filter_run.cpp
    host/apply/job_threads.cpp
    host/apply/run_settings.cpp
    host/apply/shard.cpp
    host/apply/wildcard.cpp
    host/cli/color_text.cpp
    host/cli/command_line.cpp
    host/cli/command_table.cpp
    host/cli/settings_options.cpp
    host/commands/apply.cpp
    host/commands/config.cpp
    host/commands/options.cpp
    host/commands/patterns.cpp
    host/commands/title.cpp
)
include(${CMAKE_CURRENT_LIST_DIR}/codecs/sources.cmake)

# The seams both platforms implement.
set(ZQ_HOST_SEAMS
    batch_files
    file_facts
    input_file
    interrupts
    machine
    native_filter
    output_file
    plugin_loader
    progress
    run_folder
    sheet_text
    system_error
    system_folders
    terminal
)
# The program's entry, platform-free too; kept apart so that the test
# programs, which bring their own, never link it. Absolute already.
set(ZQ_HOST_MAIN_SOURCE ${CMAKE_CURRENT_LIST_DIR}/main.cpp)

# zq_host_platform_sources(OUT win32|posix): the seams' implementations on
# that platform, absolute.
function(zq_host_platform_sources out platform)
    set(sources)
    foreach(seam ${ZQ_HOST_SEAMS})
        list(APPEND sources ${CMAKE_SOURCE_DIR}/host/platform/${platform}/${seam}.cpp)
    endforeach()
    set(${out} ${sources} PARENT_SCOPE)
endfunction()

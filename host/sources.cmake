# zqhost's platform-free part: the command line, batch planning, settings
# options, the patterns listing and the sheet's layout, the apply steps with
# their row sources, sinks and file windows. Built into zqhost and, natively,
# into the library its tests link.
set(ZQ_HOST_PURE_SOURCES
    host/command_line.cpp
    host/command_table.cpp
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
)

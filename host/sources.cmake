# zqhost's platform-free part: the command line, batch planning, settings
# options, the patterns listing and the sheet's layout. Built into zqhost and,
# natively, into the library its tests link.
set(ZQ_HOST_PURE_SOURCES
    host/command_line.cpp
    host/command_table.cpp
    host/image_formats.cpp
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
)

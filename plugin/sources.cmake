# Platform-free: built natively and into the DLL.
list(APPEND ZQ_PURE_SOURCES
    plugin/module.cpp
    plugin/settings.cpp
    plugin/pattern_folder.cpp
    plugin/mesh_run.cpp
    plugin/filter.cpp
    plugin/ink_rows.cpp
)
# Windows only, in the DLL itself (not in the test library): entry point and
# title.
list(APPEND ZQ_DLL_ONLY_SOURCES
    plugin/entry.cpp
    plugin/title.cpp
)

# The pattern set and the sample picture are written by native tools of the
# native build (patterns/). The Windows and fuzz builds run them from
# ZQ_TOOLS_DIR, which their presets set to build/native/bin; the Makefile
# builds the tools before it configures those builds.
set(ZQ_TOOLS_DIR "" CACHE PATH "Folder of the native tools make-patterns and make-sample")
set(ZQ_MAKE_PATTERNS ${ZQ_TOOLS_DIR}/make-patterns)
set(ZQ_MAKE_SAMPLE ${ZQ_TOOLS_DIR}/make-sample)
if(NOT ZQ_TOOLS_DIR OR NOT EXISTS ${ZQ_MAKE_PATTERNS} OR NOT EXISTS ${ZQ_MAKE_SAMPLE})
    message(FATAL_ERROR
        "This build runs the native tools make-patterns and make-sample, and ZQ_TOOLS_DIR "
        "('${ZQ_TOOLS_DIR}') does not hold them. Build them first "
        "(cmake --preset native && cmake --build --preset tools), then configure with "
        "-DZQ_TOOLS_DIR=${CMAKE_SOURCE_DIR}/build/native/bin, as the presets do.")
endif()

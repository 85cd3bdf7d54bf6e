# Platform-free: colour arithmetic, field numbers, picture geometry, the
# custom-colours file.
list(APPEND ZQ_PURE_SOURCES
    colorsel/hsv.cpp
    colorsel/fields.cpp
    colorsel/geometry.cpp
    colorsel/custom_colors.cpp
)
# The dialog, its painting, mouse tracking and swatches: Windows code.
list(APPEND ZQ_WIN_SOURCES
    colorsel/picker_dialog.cpp
    colorsel/paint.cpp
    colorsel/track.cpp
    colorsel/custom_colors_ui.cpp
)
# Keep the disc's double-precision geometry in double precision on 32-bit x86
# too (x87 registers would carry extra bits into the truncations).
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
    set_source_files_properties(colorsel/geometry.cpp PROPERTIES COMPILE_OPTIONS "-msse2;-mfpmath=sse")
endif()

# Platform-free: colour arithmetic, field numbers, picture geometry, the
# custom-colours file.
list(APPEND ZQ_PURE_SOURCES
    colorsel/hsv.cpp
    colorsel/fields.cpp
    colorsel/geometry.cpp
    colorsel/custom_colors.cpp
)

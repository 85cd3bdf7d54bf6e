# Pixel packing and dithering: platform-free.
list(APPEND ZQ_PURE_SOURCES
    screen/pixel_format.cpp
)
# The presenter's surface and the drawing routines: Windows code.
list(APPEND ZQ_WIN_SOURCES
    screen/presenter.cpp
    screen/draw.cpp
)

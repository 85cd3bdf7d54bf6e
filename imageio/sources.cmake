# The image file layer, platform-free and never part of the plug-in DLL. The
# PNG writer needs zlib and the standard threads only (as the work pool its
# writers share); the BMP code takes the
# bitmap format's rules from platform/bitmap_format.h, as the plug-in does.
set(ZQ_IMAGEIO_PNG_SOURCES
    imageio/png_write.cpp
    imageio/resolution.cpp
    imageio/work_pool.cpp
)
set(ZQ_IMAGEIO_BMP_SOURCES
    imageio/bmp_read.cpp
    imageio/bmp_write.cpp
)
# Memory and thread starts, one of the two in each build of the layer: plain
# for the shipped programs, with failure limits and counters for the tests.
set(ZQ_IMAGEIO_MEMORY_PRODUCT imageio/memory_product.cpp)
set(ZQ_IMAGEIO_MEMORY_TESTING imageio/memory_testing.cpp)

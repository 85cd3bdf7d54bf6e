# Native (Linux) build: the platform-free parts over the posix platform
# services, their tests, and the tools that make the shipped files.
if(ZQ_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# The test build of the core: its memory blocks and wait cursor are counted
# (platform/posix/posix_testing.cpp in place of posix_product.cpp).
add_library(zq_core STATIC ${ZQ_PURE_SOURCES} platform/posix/platform_posix.cpp platform/posix/posix_testing.cpp)
target_include_directories(zq_core PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(zq_core PRIVATE ${ZQ_WARNINGS})

# The image file layer of the tests, benchmarks and tools: with its failure
# limits and counters (imageio/memory_testing.cpp).
set(ZQ_IMAGEIO_FORM TESTING)
add_subdirectory(imageio)

# The codec libraries: the system's own natively (Windows builds cross-build
# the same versions, cmake/codec_libraries.cmake).
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
add_library(zq_codec_libraries INTERFACE)
target_link_libraries(zq_codec_libraries INTERFACE PNG::PNG JPEG::JPEG TIFF::TIFF)

# zqhost's platform-free part, for its native tests, with the native input
# files that the codec layer reads through.
add_library(zqhost_core STATIC ${ZQ_HOST_PURE_SOURCES} host/platform/posix/input_file.cpp
    host/platform/posix/system_error.cpp)
target_link_libraries(zqhost_core PUBLIC zq_core zq_imageio zq_codec_libraries)
target_compile_options(zqhost_core PRIVATE ${ZQ_WARNINGS})

find_package(GTest REQUIRED)
include(GoogleTest)

add_subdirectory(patterns)
add_subdirectory(tests/native)
add_subdirectory(bench)
include(cmake/native_library.cmake)
include(${CMAKE_SOURCE_DIR}/host/native_host.cmake)
include(cmake/native_install.cmake)
include(cmake/gimp.cmake)

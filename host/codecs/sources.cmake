# The native host's image files: PNG read through libpng, JPEG read and
# written through libjpeg-turbo, TIFF through libtiff.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)

add_library(zq_native_codecs STATIC
    ${CMAKE_SOURCE_DIR}/host/codecs/image_codecs.cpp
    ${CMAKE_SOURCE_DIR}/host/codecs/png_input.cpp
    ${CMAKE_SOURCE_DIR}/host/codecs/jpeg_codec.cpp
    ${CMAKE_SOURCE_DIR}/host/codecs/tiff_codec.cpp
)
target_include_directories(zq_native_codecs PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(zq_native_codecs PRIVATE ${ZQ_WARNINGS} -fno-exceptions -fno-rtti)
target_link_libraries(zq_native_codecs PUBLIC PNG::PNG JPEG::JPEG TIFF::TIFF)

# Its tests' image files and links.
include(${CMAKE_SOURCE_DIR}/tests/native/image_codecs.cmake)

# Reading speed of the native readers (a Release build: make bench's folder).
add_executable(codec_read_bench ${CMAKE_SOURCE_DIR}/bench/codec_read_bench.cpp)
target_link_libraries(codec_read_bench PRIVATE zq_native_codecs)
target_compile_options(codec_read_bench PRIVATE ${ZQ_WARNINGS})

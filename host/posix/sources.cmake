# The native host's image files: PNG read through libspng, JPEG read and
# written through libjpeg-turbo, TIFF through libtiff.
find_path(ZQ_SPNG_INCLUDE_DIR spng.h REQUIRED)
find_library(ZQ_SPNG_LIBRARY spng REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)

add_library(zq_native_codecs STATIC
    ${CMAKE_SOURCE_DIR}/host/posix/image_codecs.cpp
    ${CMAKE_SOURCE_DIR}/host/posix/png_input.cpp
    ${CMAKE_SOURCE_DIR}/host/posix/jpeg_codec.cpp
    ${CMAKE_SOURCE_DIR}/host/posix/tiff_codec.cpp
)
target_include_directories(zq_native_codecs PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(zq_native_codecs PRIVATE ${ZQ_SPNG_INCLUDE_DIR})
target_compile_options(zq_native_codecs PRIVATE ${ZQ_WARNINGS} -fno-exceptions -fno-rtti)
target_link_libraries(zq_native_codecs PUBLIC ${ZQ_SPNG_LIBRARY} JPEG::JPEG TIFF::TIFF)

# Its tests' image files and links.
include(${CMAKE_SOURCE_DIR}/tests/native/image_codecs.cmake)

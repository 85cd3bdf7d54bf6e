# Native (Linux) build: the platform-free parts over the posix platform
# services, their tests, and the tools that make the shipped files.
if(ZQ_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# zq_compile_as_shipped(TARGET): compiles TARGET's sources as libzq_mesh.so
# needs them. No exceptions or RTTI, as in the DLL: nothing in the library
# needs the C++ runtime, so it depends on the C library alone and a C host
# loads it as it loads any other. Position-independent; hidden visibility,
# which lets the compiler bind every call and variable inside the library
# directly, but for the exports that ZQ_MESH_BUILD_LIBRARY marks
# (include/zq_mesh.h: in a program, which exports nothing, the mark changes
# nothing); a section per function and variable, so that the library's link
# leaves out what its exports do not reach.
function(zq_compile_as_shipped target)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_compile_definitions(${target} PRIVATE ZQ_MESH_BUILD_LIBRARY)
    target_compile_options(${target} PRIVATE ${ZQ_WARNINGS}
        -fno-exceptions -fno-rtti -ffunction-sections -fdata-sections)
endfunction()

# The core, compiled once, as it ships; its two forms differ in one file each.
add_library(zq_core_objects OBJECT ${ZQ_PURE_SOURCES} platform/posix/platform_posix.cpp)
target_include_directories(zq_core_objects PRIVATE ${CMAKE_SOURCE_DIR})
zq_compile_as_shipped(zq_core_objects)
# As libzq_mesh.so and the native zqhost ship it (posix_product.cpp).
add_library(zq_core_shipped STATIC $<TARGET_OBJECTS:zq_core_objects> platform/posix/posix_product.cpp)
target_include_directories(zq_core_shipped PRIVATE ${CMAKE_SOURCE_DIR})
zq_compile_as_shipped(zq_core_shipped)
# The tests', benchmarks' and tools' form: its memory blocks and wait cursor
# are counted (posix_testing.cpp, test code, compiled as the tests are).
add_library(zq_core STATIC $<TARGET_OBJECTS:zq_core_objects> platform/posix/posix_testing.cpp)
target_include_directories(zq_core PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(zq_core PRIVATE ${ZQ_WARNINGS})

# The image file layer of the tests, benchmarks and tools: with its failure
# limits and counters (imageio/memory_testing.cpp); and as the native zqhost
# ships it, with plain memory.
set(ZQ_IMAGEIO_FORM TESTING)
add_subdirectory(imageio)
zq_add_imageio(zq_imageio_shipped)

# The codec libraries: the system's own natively (Windows builds cross-build
# the same versions, cmake/codec_libraries.cmake).
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
add_library(zq_codec_libraries INTERFACE)
target_link_libraries(zq_codec_libraries INTERFACE PNG::PNG JPEG::JPEG TIFF::TIFF)

# zqhost's platform-free part with the native input files that the codec
# layer reads through, compiled once, as the native zqhost ships them
# (host/native_host.cmake); zqhost_core is the same objects over the tests'
# forms of the core and the image files, for the tests and benchmarks.
set(ZQ_HOST_CODEC_SEAM_SOURCES
    ${CMAKE_SOURCE_DIR}/host/platform/posix/input_file.cpp
    ${CMAKE_SOURCE_DIR}/host/platform/posix/system_error.cpp)
add_library(zqhost_objects OBJECT ${ZQ_HOST_PURE_SOURCES} ${ZQ_HOST_CODEC_SEAM_SOURCES})
target_include_directories(zqhost_objects PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(zqhost_objects PRIVATE ${ZQ_WARNINGS} -fno-exceptions -fno-rtti)
target_link_libraries(zqhost_objects PRIVATE zq_codec_libraries)
add_library(zqhost_core STATIC $<TARGET_OBJECTS:zqhost_objects>)
target_link_libraries(zqhost_core PUBLIC zq_core zq_imageio zq_codec_libraries)

# The products: the generators of the shipped files first, whose target the
# pattern set's rules name (cmake/pattern_set.cmake).
add_subdirectory(patterns)
include(cmake/version_header.cmake)
include(cmake/native_library.cmake)
include(host/native_host.cmake)
include(cmake/native_install.cmake)
include(cmake/gimp.cmake)

# The tests and the benchmarks.
find_package(GTest REQUIRED)
include(GoogleTest)
add_subdirectory(tests/native)
include(tests/native/library/library_tests.cmake)
include(tests/host/native_host_tests.cmake)
# The package tests need the build as it ships, not a sanitized one; the GIMP
# plug-in is tested in GIMP by the plain build alone: a sanitized plug-in would
# need the sanitizers' runtime preloaded into GIMP's plug-in processes.
if(NOT ZQ_SANITIZE)
    include(tests/package/package_tests.cmake)
    include(tests/gimp/gimp_tests.cmake)
endif()
add_subdirectory(bench)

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

set(ZQ_IMAGEIO_CORE zq_core)
add_subdirectory(imageio)

# zqhost's platform-free part, for its native tests.
add_library(zqhost_core STATIC ${ZQ_HOST_PURE_SOURCES})
target_link_libraries(zqhost_core PUBLIC zq_core)
target_compile_options(zqhost_core PRIVATE ${ZQ_WARNINGS})

find_package(GTest REQUIRED)
include(GoogleTest)

add_subdirectory(patterns)
add_subdirectory(tests/native)
add_subdirectory(bench)
include(${CMAKE_SOURCE_DIR}/host/codecs/sources.cmake)
include(cmake/native_library.cmake)
include(${CMAKE_SOURCE_DIR}/host/native_host.cmake)
include(cmake/native_install.cmake)
include(cmake/gimp.cmake)

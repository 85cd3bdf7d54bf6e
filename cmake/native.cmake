# Native (Linux) build: the platform-free parts over the posix platform
# services, their tests, and the tools that make the shipped files.
if(ZQ_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

add_library(zq_core STATIC ${ZQ_PURE_SOURCES} platform/posix/platform_posix.cpp)
target_include_directories(zq_core PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(zq_core PRIVATE ${ZQ_WARNINGS})

set(ZQ_IMAGEIO_CORE zq_core)
add_subdirectory(imageio)

find_package(GTest REQUIRED)
include(GoogleTest)

if(EXISTS ${CMAKE_SOURCE_DIR}/patterns/CMakeLists.txt)
    add_subdirectory(patterns)
endif()
add_subdirectory(tests/native)
add_subdirectory(bench)

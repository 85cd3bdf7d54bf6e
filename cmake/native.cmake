# Native (Linux) build: the platform-free parts over the posix platform
# services, their tests, and the tools that make the shipped files.
if(ZQ_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

add_library(zq_core STATIC ${ZQ_PURE_SOURCES} platform/posix/platform_posix.cpp)
target_include_directories(zq_core PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(zq_core PRIVATE ${ZQ_WARNINGS})

find_package(GTest REQUIRED)
include(GoogleTest)

add_subdirectory(patterns)
add_subdirectory(tests/native)
add_subdirectory(bench)

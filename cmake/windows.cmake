# Windows build (mingw-w64): the plug-in DLL, the host, the tests run by Wine.

# Compile flags of everything that goes into the DLL: no exceptions or RTTI.
# The DLL has no C runtime start-up, so mingw's own printf family (which C++
# code always gets, and which needs that start-up) must not be used in it:
# the link fails on atexit when it is.
set(ZQ_DLL_COMPILE_OPTIONS -fno-exceptions -fno-rtti -fno-stack-protector -U_FORTIFY_SOURCE)
set(ZQ_DLL_DEFINITIONS WIN32_LEAN_AND_MEAN NOMINMAX)

# Everything but the entry point and title, so that tests can link it too.
add_library(zq_core_win STATIC ${ZQ_PURE_SOURCES} ${ZQ_WIN_SOURCES} platform/win32/platform_win32.cpp)
target_include_directories(zq_core_win PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(zq_core_win PRIVATE ${ZQ_WARNINGS} ${ZQ_DLL_COMPILE_OPTIONS})
target_compile_definitions(zq_core_win PUBLIC ${ZQ_DLL_DEFINITIONS})

# The image file layer, for the host (not the DLL), as the host ships it.
add_subdirectory(imageio)

# The static codec libraries (libpng, libjpeg-turbo, libtiff) for the hosts.
include(cmake/codec_libraries.cmake)

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
    set(ZQ_ENTRY_SYMBOL __DllMainCRTStartup@12)
else()
    set(ZQ_ENTRY_SYMBOL _DllMainCRTStartup)
endif()

# A plug-in DLL: the export table (ordinals, plain names) comes from the .def
# file; our own entry point, no C runtime start-up, static libgcc, system DLLs
# only. The tests build a second one from another resource script.
function(zq_add_plugin_dll target output_name resource_script)
    add_library(${target} SHARED ${ZQ_DLL_ONLY_SOURCES} ${resource_script} ${CMAKE_SOURCE_DIR}/resources/zq_mesh.def)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output_name} PREFIX "" SUFFIX ".dll")
    target_compile_options(${target} PRIVATE ${ZQ_WARNINGS} ${ZQ_DLL_COMPILE_OPTIONS})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/resources)
    target_link_options(${target} PRIVATE
        -nostartfiles -static-libgcc -static-libstdc++
        -Wl,-e,${ZQ_ENTRY_SYMBOL}
        -Wl,--enable-stdcall-fixup
        -Wl,--disable-auto-import -Wl,--disable-runtime-pseudo-reloc
        -Wl,--no-insert-timestamp
    )
    target_link_libraries(${target} PRIVATE zq_core_win user32 gdi32 kernel32)
endfunction()

zq_add_plugin_dll(zq_mesh ZQ_MESH ${CMAKE_SOURCE_DIR}/resources/zq_mesh.rc)

# The shipped pattern set beside the DLL and the demo's sample picture, written
# by the native tools; each is written again only when its tool has changed.
include(cmake/native_tools.cmake)
set(ZQ_PATTERN_DIR ${CMAKE_BINARY_DIR}/bin/zq_mesh)
set(ZQ_SAMPLE_PICTURE ${CMAKE_BINARY_DIR}/share/sample.png)
# The generator names the files of the set; the default pattern stands for them.
add_custom_command(OUTPUT ${ZQ_PATTERN_DIR}/mesh1.bmp
    COMMAND ${ZQ_MAKE_PATTERNS} ${ZQ_PATTERN_DIR}
    DEPENDS ${ZQ_MAKE_PATTERNS}
    COMMENT "Writing the pattern set"
    VERBATIM
)
add_custom_target(pattern_files ALL DEPENDS ${ZQ_PATTERN_DIR}/mesh1.bmp)
add_custom_command(OUTPUT ${ZQ_SAMPLE_PICTURE}
    COMMAND ${ZQ_MAKE_SAMPLE} ${ZQ_SAMPLE_PICTURE}
    DEPENDS ${ZQ_MAKE_SAMPLE}
    COMMENT "Writing the sample picture"
    VERBATIM
)
add_custom_target(sample_picture ALL DEPENDS ${ZQ_SAMPLE_PICTURE})

add_subdirectory(host)
add_subdirectory(tests/host)
add_subdirectory(scripts/screens)

# GoogleTest from Debian's sources, built for the target.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)
add_subdirectory(tests/wine)
include(cmake/dist.cmake)

# The timing program of the dialogs' pictures, run by make bench.
include(bench/paint_timing.cmake)

# libzq_mesh.so: the platform-free core over the posix platform services as
# they ship, exporting FilterGetTitle, FilterProc and the native interface
# for hosts (zq_mesh_*) and nothing else, with the
# shipped pattern set written into zq_mesh/ beside it, so that the build folder
# holds the library as a host finds it. Its tests open it with dlopen as a
# host does; nothing of the core is linked into them.

set(ZQ_LIBRARY_MAP ${CMAKE_SOURCE_DIR}/plugin/zq_mesh.map)
add_library(zq_mesh_shared SHARED
    ${ZQ_PURE_SOURCES}
    ${CMAKE_SOURCE_DIR}/platform/posix/platform_posix.cpp
    ${CMAKE_SOURCE_DIR}/platform/posix/posix_product.cpp
    ${CMAKE_SOURCE_DIR}/plugin/native_entry.cpp
    ${CMAKE_SOURCE_DIR}/plugin/title_native.cpp
    ${CMAKE_SOURCE_DIR}/plugin/native_api.cpp
)
# The version script is the list of exports. Hidden visibility besides lets
# the compiler bind every other call and variable inside the library directly.
set_target_properties(zq_mesh_shared PROPERTIES
    OUTPUT_NAME zq_mesh
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${ZQ_LIBRARY_MAP}
)
target_include_directories(zq_mesh_shared PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(zq_mesh_shared PRIVATE ZQ_MESH_BUILD_LIBRARY)
# No exceptions or RTTI, as in the DLL: nothing in the library needs the C++
# runtime, so it depends on the C library alone (--as-needed drops the rest)
# and a C host loads it as it loads any other. What the two exports do not
# reach (the colour picker's arithmetic, say) is left out.
target_compile_options(zq_mesh_shared PRIVATE ${ZQ_WARNINGS}
    -fno-exceptions -fno-rtti -ffunction-sections -fdata-sections)
target_link_options(zq_mesh_shared PRIVATE
    -Wl,--version-script=${ZQ_LIBRARY_MAP} -Wl,--gc-sections -Wl,--as-needed)
# Every symbol resolved when it is linked: a test hook or anything else
# missing from the shipped form stops the build. The sanitizers' runtime comes
# from the program, so a sanitized library leaves their symbols open.
if(NOT ZQ_SANITIZE)
    target_link_options(zq_mesh_shared PRIVATE -Wl,--no-undefined)
endif()
target_link_libraries(zq_mesh_shared PRIVATE ${CMAKE_DL_LIBS})

set(ZQ_LIBRARY_PATTERNS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/zq_mesh)
add_custom_command(
    OUTPUT ${ZQ_LIBRARY_PATTERNS}/mesh1.bmp
    COMMAND make-patterns ${ZQ_LIBRARY_PATTERNS}
    DEPENDS make-patterns
    COMMENT "Writing the pattern set beside libzq_mesh.so"
    VERBATIM
)
add_custom_target(zq_mesh_shared_patterns DEPENDS ${ZQ_LIBRARY_PATTERNS}/mesh1.bmp)
add_dependencies(zq_mesh_shared zq_mesh_shared_patterns)
# The filter bench also times the library (ZQ_MESH_LIBRARY).
add_dependencies(filter_bench zq_mesh_shared)

# The library as a host sees it. The tests name the file as a host would: the
# unversioned name beside zq_mesh/.
add_executable(native_test_loaded_library ${CMAKE_SOURCE_DIR}/tests/native/library/test_loaded_library.cpp)
target_include_directories(native_test_loaded_library PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(native_test_loaded_library PRIVATE ${ZQ_WARNINGS})
target_compile_definitions(native_test_loaded_library PRIVATE
    ZQ_MESH_LIBRARY="$<TARGET_LINKER_FILE:zq_mesh_shared>")
target_link_libraries(native_test_loaded_library PRIVATE zq_pattern_set GTest::gtest_main ${CMAKE_DL_LIBS})
add_dependencies(native_test_loaded_library zq_mesh_shared)
gtest_discover_tests(native_test_loaded_library
    TEST_PREFIX "native."
    PROPERTIES ENVIRONMENT "ZQ_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")

# The native interface for hosts, looked up as the exports are; the threads
# test runs in the sanitized build too.
add_executable(native_test_host_interface ${CMAKE_SOURCE_DIR}/tests/native/library/test_host_interface.cpp)
target_include_directories(native_test_host_interface PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(native_test_host_interface PRIVATE ${ZQ_WARNINGS})
target_compile_definitions(native_test_host_interface PRIVATE
    ZQ_MESH_LIBRARY="$<TARGET_LINKER_FILE:zq_mesh_shared>")
find_package(Threads REQUIRED)
target_link_libraries(native_test_host_interface PRIVATE zq_pattern_set GTest::gtest_main Threads::Threads
    ${CMAKE_DL_LIBS})
add_dependencies(native_test_host_interface zq_mesh_shared)
gtest_discover_tests(native_test_host_interface
    TEST_PREFIX "native."
    PROPERTIES ENVIRONMENT "ZQ_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")

# A host in C: the header compiles as strict C99 and the library runs from it.
add_executable(native_c_host ${CMAKE_SOURCE_DIR}/tests/native/library/c_host.c)
set_target_properties(native_c_host PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_include_directories(native_c_host PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(native_c_host PRIVATE -Wall -Wextra -pedantic -Werror)
target_link_libraries(native_c_host PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(native_c_host zq_mesh_shared)
add_test(NAME native.LoadedLibrary.FromAHostInC
    COMMAND native_c_host $<TARGET_LINKER_FILE:zq_mesh_shared> ${CMAKE_BINARY_DIR}/test-tmp/c_host)

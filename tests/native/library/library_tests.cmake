# libzq_mesh.so's tests (cmake/native_library.cmake): they open it with dlopen
# as a host does; nothing of the core is linked into them.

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

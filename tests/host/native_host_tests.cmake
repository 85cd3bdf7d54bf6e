# The native zqhost's tests: tests/host/host_tests.sh with ZQ_NATIVE set,
# the native zqhost run as it stands (no Wine), its results checked against
# ImageMagick. The cases are the Windows host's but for its dialog's, and
# those of what is the native host's own (its defaults, the options line,
# memory while rows stream, outputs that are devices).

# The test plug-ins as shared libraries: one without the exports, one that
# misbehaves as its settings folder says.
add_library(zqhost_native_stub SHARED ${CMAKE_SOURCE_DIR}/tests/host/stub_plugin.cpp)
set_target_properties(zqhost_native_stub PROPERTIES OUTPUT_NAME zq_stub
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/host/stub)
add_library(zqhost_native_scripted SHARED ${CMAKE_SOURCE_DIR}/tests/host/scripted_plugin.cpp)
set_target_properties(zqhost_native_scripted PROPERTIES OUTPUT_NAME zq_scripted
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/host/scripted)
target_include_directories(zqhost_native_scripted PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(zqhost_native_scripted PRIVATE ${ZQ_WARNINGS})
# Writes the hostile pattern table into a folder, for both hosts' tests.
add_executable(make-hostile-files ${CMAKE_SOURCE_DIR}/tests/host/make_hostile_files.cpp)
target_include_directories(make-hostile-files PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(make-hostile-files PRIVATE ${ZQ_WARNINGS})
add_custom_target(zqhost_native_test_programs ALL DEPENDS zqhost_native zqhost_native_stub zqhost_native_scripted
    make-hostile-files)

include(${CMAKE_SOURCE_DIR}/tests/host/host_cases.cmake)
set(ZQ_NATIVE_HOST_TEST_CASES
    ${ZQ_HOST_SHARED_CASES}
    native_options
    native_defaults
    native_device_output
    native_stream_input
    native_output_after_input
    native_names_escaped
)
# The memory bound holds for the program as it ships; a sanitized build keeps
# freed memory aside on purpose.
if(NOT ZQ_SANITIZE)
    list(APPEND ZQ_NATIVE_HOST_TEST_CASES native_streaming)
endif()
# A sanitized zqhost does not count what fontconfig itself loses (see the
# file), nor list the suppressions on stderr, which the tests read.
set(ZQ_NATIVE_HOST_LSAN "")
if(ZQ_SANITIZE)
    set(ZQ_NATIVE_HOST_LSAN
        "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/host/fontconfig.lsan.supp:print_suppressions=0;")
endif()
foreach(case ${ZQ_NATIVE_HOST_TEST_CASES})
    set(name "native.host.${case}")
    add_test(NAME ${name} COMMAND bash ${CMAKE_SOURCE_DIR}/tests/host/host_tests.sh ${case})
    set_tests_properties(${name} PROPERTIES
        LABELS native-host
        TIMEOUT 120
        ENVIRONMENT "${ZQ_NATIVE_HOST_LSAN}ZQ_NATIVE=1;ZQ_SANITIZED=${ZQ_SANITIZE};ZQ_HOSTILE_FILES=$<TARGET_FILE:make-hostile-files>;ZQHOST=$<TARGET_FILE:zqhost_native>;ZQ_PLUGIN_DIR=$<TARGET_FILE_DIR:zq_mesh_shared>;ZQ_STUB_PLUGIN=$<TARGET_FILE:zqhost_native_stub>;ZQ_SCRIPTED_PLUGIN=$<TARGET_FILE:zqhost_native_scripted>;ZQ_BUILD_DIR=${CMAKE_BINARY_DIR};ZQ_SCRATCH=${CMAKE_BINARY_DIR}/tests/host/scratch;${ZQ_IMAGE_TOOLS_ENVIRONMENT}")
endforeach()

# The bash completion over the native zqhost.
add_test(NAME native.host.completion COMMAND bash ${CMAKE_SOURCE_DIR}/tests/host/completion_tests.sh)
set_tests_properties(native.host.completion PROPERTIES
    LABELS native-host
    TIMEOUT 60
    ENVIRONMENT "ZQHOST=$<TARGET_FILE:zqhost_native>;ZQ_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZQ_SCRATCH=${CMAKE_BINARY_DIR}/tests/host/scratch")

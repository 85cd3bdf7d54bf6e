# zq_version_header: zq_version.h, the project() version as the resource
# scripts and zqhost's --version take it, generated into a folder of its own
# that the targets linking this library include from.
set(ZQ_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/resources/version.h.in ${ZQ_GENERATED_DIR}/zq_version.h @ONLY)
add_library(zq_version_header INTERFACE)
target_include_directories(zq_version_header INTERFACE ${ZQ_GENERATED_DIR})

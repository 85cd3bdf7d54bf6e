# The native zqhost: the host's platform-free sources over its posix pieces,
# with the core as libzq_mesh.so ships it (not the counting test build),
# the codec libraries, FreeType and fontconfig for the sheet's names.
# It is build/<preset>/bin/zqhost, beside libzq_mesh.so and its zq_mesh/
# folder, so that the build folder holds the pair as an install does.

# The core over the shipped posix services, the image files with plain memory.
add_library(zq_core_shipped STATIC ${ZQ_PURE_SOURCES} ${CMAKE_SOURCE_DIR}/platform/posix/platform_posix.cpp
    ${CMAKE_SOURCE_DIR}/platform/posix/posix_product.cpp)
target_include_directories(zq_core_shipped PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(zq_core_shipped PRIVATE ${ZQ_WARNINGS} -fno-exceptions -fno-rtti)

zq_add_imageio(zq_imageio_shipped)

set(ZQ_NATIVE_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/resources/version.h.in ${ZQ_NATIVE_GENERATED_DIR}/zq_version.h @ONLY)

find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)

zq_host_platform_sources(ZQ_HOST_POSIX_SOURCES posix)
add_executable(zqhost_native
    ${ZQ_HOST_PURE_SOURCES}
    ${ZQ_HOST_MAIN_SOURCE}
    ${ZQ_HOST_POSIX_SOURCES}
    ${CMAKE_SOURCE_DIR}/host/platform/posix/make_folders.cpp
)
set_target_properties(zqhost_native PROPERTIES OUTPUT_NAME zqhost)
target_include_directories(zqhost_native PRIVATE ${CMAKE_SOURCE_DIR} ${ZQ_NATIVE_GENERATED_DIR})
target_compile_options(zqhost_native PRIVATE ${ZQ_WARNINGS} -fno-exceptions -fno-rtti)
target_link_libraries(zqhost_native PRIVATE zq_codec_libraries zq_imageio_shipped zq_core_shipped
    Freetype::Freetype Fontconfig::Fontconfig Threads::Threads ${CMAKE_DL_LIBS})
# Its default plug-in is the library beside it.
add_dependencies(zqhost_native zq_mesh_shared)

include(${CMAKE_SOURCE_DIR}/tests/host/native_host_tests.cmake OPTIONAL)

# The native zqhost: the host's platform-free sources over its posix pieces,
# with the core as libzq_mesh.so ships it (not the counting test build),
# the codec libraries, FreeType and fontconfig for the sheet's names.
# It is build/<preset>/bin/zqhost, beside libzq_mesh.so and its zq_mesh/
# folder, so that the build folder holds the pair as an install does. Its
# tests are tests/host/native_host_tests.cmake.

find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)

# The host's compiled part (zqhost_objects, cmake/native.cmake) holds the
# seams the codec layer reads through; the others are the program's own.
zq_host_platform_sources(ZQ_HOST_POSIX_SOURCES posix)
list(REMOVE_ITEM ZQ_HOST_POSIX_SOURCES ${ZQ_HOST_CODEC_SEAM_SOURCES})
add_executable(zqhost_native
    $<TARGET_OBJECTS:zqhost_objects>
    ${ZQ_HOST_MAIN_SOURCE}
    ${ZQ_HOST_POSIX_SOURCES}
    ${CMAKE_SOURCE_DIR}/host/platform/posix/make_folders.cpp
)
set_target_properties(zqhost_native PROPERTIES OUTPUT_NAME zqhost)
target_include_directories(zqhost_native PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(zqhost_native PRIVATE ${ZQ_WARNINGS} -fno-exceptions -fno-rtti)
target_link_libraries(zqhost_native PRIVATE zq_version_header zq_codec_libraries zq_imageio_shipped zq_core_shipped
    Freetype::Freetype Fontconfig::Fontconfig Threads::Threads ${CMAKE_DL_LIBS})
# Its default plug-in is the library beside it.
add_dependencies(zqhost_native zq_mesh_shared)

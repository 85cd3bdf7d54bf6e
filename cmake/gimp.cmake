# The GIMP 2.10 plug-in zq-mesh over the native interface of libzq_mesh.so.
# libgimp is required: the native build always builds and tests the plug-in
# (scripts/setup-deps installs libgimp2.0-dev and GIMP itself).
#
#   PREFIX/lib/gimp/2.0/plug-ins/zq-mesh/zq-mesh
#
# It finds the library through its run path, from its own folder up to
# PREFIX/lib and into zq_mesh/, wherever the prefix is; in the build folder
# CMake's build run path points at the library beside it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GIMP REQUIRED IMPORTED_TARGET gimp-2.0>=2.10 gimpui-2.0>=2.10)

add_executable(zq_mesh_gimp
    ${CMAKE_SOURCE_DIR}/gimp/main.cpp
    ${CMAKE_SOURCE_DIR}/gimp/mesh_values.cpp
    ${CMAKE_SOURCE_DIR}/gimp/mesh_paint.cpp
    ${CMAKE_SOURCE_DIR}/gimp/mesh_dialog.cpp
)
set(ZQ_GIMP_PLUGIN_DIR ${CMAKE_BINARY_DIR}/gimp-plug-ins/zq-mesh)
set_target_properties(zq_mesh_gimp PROPERTIES
    OUTPUT_NAME zq-mesh
    RUNTIME_OUTPUT_DIRECTORY ${ZQ_GIMP_PLUGIN_DIR}
    INSTALL_RPATH "$ORIGIN/../../../../zq_mesh"
)
target_include_directories(zq_mesh_gimp PRIVATE ${CMAKE_SOURCE_DIR})
# GLib's and GTK's headers are not clean under -Wconversion and -Wshadow.
target_compile_options(zq_mesh_gimp PRIVATE -Wall -Wextra -fno-exceptions -fno-rtti -Wno-deprecated-declarations)
target_link_libraries(zq_mesh_gimp PRIVATE zq_mesh_shared PkgConfig::GIMP)

set(ZQ_INSTALL_GIMP_DIR lib/gimp/2.0/plug-ins/zq-mesh)

# Only the plain native build tests it in GIMP: a sanitized plug-in would need
# the sanitizers' runtime preloaded into GIMP's plug-in processes.
if(NOT ZQ_SANITIZE)
    include(${CMAKE_SOURCE_DIR}/tests/gimp/gimp_tests.cmake)
endif()

install(TARGETS zq_mesh_gimp RUNTIME DESTINATION ${ZQ_INSTALL_GIMP_DIR})
add_dependencies(zq_install_files zq_mesh_gimp)

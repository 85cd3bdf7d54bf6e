# Installing the native edition, and its Debian package.
#
#   PREFIX/bin/zqhost
#   PREFIX/lib/zq_mesh/libzq_mesh.so -> .so.1 -> .so.VERSION
#   PREFIX/lib/zq_mesh/zq_mesh/*.bmp     the shipped patterns
#   PREFIX/include/zq_mesh.h
#   PREFIX/lib/pkgconfig/zq-mesh.pc       the native interface for hosts
#   PREFIX/lib/gimp/2.0/plug-ins/zq-mesh/zq-mesh   the GIMP plug-in (cmake/gimp.cmake)
#   PREFIX/share/man/man1/zqhost.1.gz
#   PREFIX/share/bash-completion/completions/zqhost
#   PREFIX/share/doc/zq-mesh/            README.md, LICENSE, copyright, changelog.gz
#
# The library lives in a folder of its own: zqhost opens it by path with
# dlopen (lib/zq_mesh/ from the prefix above its bin/), and the library finds
# its patterns beside itself, so neither the loader's search path nor
# ldconfig needs to know about it. "make install" runs cmake --install;
# "make deb" runs packaging/build-deb, which installs into a folder of its
# own with the prefix /usr and packs that.

set(ZQ_INSTALL_LIBRARY_DIR lib/zq_mesh)
set(ZQ_INSTALL_DOC_DIR share/doc/zq-mesh)
set(ZQ_INSTALL_STAGE ${CMAKE_BINARY_DIR}/install-stage)
set(ZQ_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
file(MAKE_DIRECTORY ${ZQ_INSTALL_STAGE})

# The patterns straight from the generator into a folder of their own, made
# afresh when the generator changes, so that nothing a test leaves beside the
# built library is installed.
set(ZQ_INSTALL_PATTERNS ${ZQ_INSTALL_STAGE}/patterns)
zq_write_pattern_set(zq_install_patterns ${ZQ_INSTALL_PATTERNS} FRESH)

# Compressed without name or time stamp, as Debian wants its manual pages and
# changelogs, so that the same sources give the same files.
find_program(ZQ_GZIP gzip REQUIRED)
set(ZQ_INSTALL_GZIPPED)
foreach(source zqhost.1 deb/changelog)
    get_filename_component(name ${source} NAME)
    set(gzipped ${ZQ_INSTALL_STAGE}/${name}.gz)
    add_custom_command(
        OUTPUT ${gzipped}
        COMMAND ${ZQ_GZIP} -9 -n -c ${ZQ_PACKAGING_DIR}/${source} > ${gzipped}
        DEPENDS ${ZQ_PACKAGING_DIR}/${source}
        COMMENT "Compressing ${source}"
    )
    list(APPEND ZQ_INSTALL_GZIPPED ${gzipped})
endforeach()

# Everything the install rules take from the build; "make install" builds
# this target alone.
add_custom_target(zq_install_files ALL DEPENDS ${ZQ_INSTALL_GZIPPED})
add_dependencies(zq_install_files zq_install_patterns zq_mesh_shared)

install(TARGETS zq_mesh_shared LIBRARY DESTINATION ${ZQ_INSTALL_LIBRARY_DIR})
install(DIRECTORY ${ZQ_INSTALL_PATTERNS}/ DESTINATION ${ZQ_INSTALL_LIBRARY_DIR}/zq_mesh
    FILES_MATCHING PATTERN "*.bmp")
install(TARGETS zqhost_native RUNTIME DESTINATION bin)
add_dependencies(zq_install_files zqhost_native)
install(FILES ${CMAKE_SOURCE_DIR}/include/zq_mesh.h DESTINATION include)
# Relocatable: its prefix is the folder two above its own.
configure_file(${CMAKE_SOURCE_DIR}/cmake/zq-mesh.pc.in ${ZQ_INSTALL_STAGE}/zq-mesh.pc @ONLY)
install(FILES ${ZQ_INSTALL_STAGE}/zq-mesh.pc DESTINATION lib/pkgconfig)
install(FILES ${ZQ_INSTALL_STAGE}/zqhost.1.gz DESTINATION share/man/man1)
install(FILES ${ZQ_PACKAGING_DIR}/zqhost.bash-completion DESTINATION share/bash-completion/completions
    RENAME zqhost)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${ZQ_PACKAGING_DIR}/deb/copyright
    ${ZQ_INSTALL_STAGE}/changelog.gz DESTINATION ${ZQ_INSTALL_DOC_DIR})

# libzq_mesh.so: the platform-free core over the posix platform services as
# they ship, exporting FilterGetTitle, FilterProc and the native interface
# for hosts (zq_mesh_*) and nothing else, with the shipped pattern set written
# into zq_mesh/ beside it, so that the build folder holds the library as a
# host finds it. Its tests are tests/native/library/library_tests.cmake.

# The library is its entry, title and native interface files over the whole
# shipped core (zq_core_shipped, compiled as the library needs it:
# cmake/native.cmake).
set(ZQ_LIBRARY_MAP ${CMAKE_SOURCE_DIR}/plugin/zq_mesh.map)
add_library(zq_mesh_shared SHARED
    ${CMAKE_SOURCE_DIR}/plugin/native_entry.cpp
    ${CMAKE_SOURCE_DIR}/plugin/title_native.cpp
    ${CMAKE_SOURCE_DIR}/plugin/native_api.cpp
)
target_link_libraries(zq_mesh_shared PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,zq_core_shipped>")
# The version script is the list of exports.
set_target_properties(zq_mesh_shared PROPERTIES
    OUTPUT_NAME zq_mesh
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    LINK_DEPENDS ${ZQ_LIBRARY_MAP}
)
target_include_directories(zq_mesh_shared PRIVATE ${CMAKE_SOURCE_DIR})
zq_compile_as_shipped(zq_mesh_shared)
# The C++ runtime is not needed (--as-needed drops it); what the exports do
# not reach (the colour picker's arithmetic, say) is left out.
target_link_options(zq_mesh_shared PRIVATE
    -Wl,--version-script=${ZQ_LIBRARY_MAP} -Wl,--gc-sections -Wl,--as-needed)
# Every symbol resolved when it is linked: a test hook or anything else
# missing from the shipped form stops the build. The sanitizers' runtime comes
# from the program, so a sanitized library leaves their symbols open.
if(NOT ZQ_SANITIZE)
    target_link_options(zq_mesh_shared PRIVATE -Wl,--no-undefined)
endif()
target_link_libraries(zq_mesh_shared PRIVATE ${CMAKE_DL_LIBS})

zq_write_pattern_set(zq_mesh_shared_patterns ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/zq_mesh)
add_dependencies(zq_mesh_shared zq_mesh_shared_patterns)

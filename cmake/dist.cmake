# Distribution: the zip a user unpacks into an editor's plug-in folder.
# Included by windows.cmake once the plug-in and the host are defined and the
# native tools are found; the zip's tests are tests/dist/.
#
#   build/<preset>/dist/zq_mesh-VERSION-win32.zip (or -win64), brought up to date
#   by every build, so that the tests run what is shipped;
#   target "dist": copies it to ZQ_DIST_DIR (dist/ at the top by default).
#
# VERSION is the project() version of the top CMakeLists.txt and nothing else.

set(ZQ_VERSION ${PROJECT_VERSION})
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(ZQ_BITS 64)
    set(ZQ_OTHER_BITS 32)
else()
    set(ZQ_BITS 32)
    set(ZQ_OTHER_BITS 64)
endif()
set(ZQ_BITNESS win${ZQ_BITS})
set(ZQ_OTHER_BITNESS win${ZQ_OTHER_BITS})

# The install notes: UTF-8 with a byte order mark and CRLF line ends, so that
# every Notepad shows the umlauts and the lines.
string(ASCII 239 187 191 ZQ_UTF8_BOM)
set(ZQ_DIST_TEXTS)
foreach(text LIESMICH README)
    set(template ${CMAKE_SOURCE_DIR}/packaging/${text}.txt.in)
    set(output ${CMAKE_BINARY_DIR}/dist-texts/${text}.txt)
    file(READ ${template} content)
    file(CONFIGURE OUTPUT ${output} CONTENT "${ZQ_UTF8_BOM}${content}" @ONLY NEWLINE_STYLE CRLF)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${template})
    list(APPEND ZQ_DIST_TEXTS ${output})
endforeach()

# The licence with CRLF line ends, for Notepad.
set(ZQ_DIST_LICENSE ${CMAKE_BINARY_DIR}/dist-texts/LICENSE.txt)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE ZQ_LICENSE_CONTENT)
file(CONFIGURE OUTPUT ${ZQ_DIST_LICENSE} CONTENT "${ZQ_LICENSE_CONTENT}" @ONLY NEWLINE_STYLE CRLF)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
list(APPEND ZQ_DIST_TEXTS ${ZQ_DIST_LICENSE})

# The zip is laid out in a fresh folder each time: the patterns come from a
# folder that holds the generator's files alone, so nothing the tests put
# beside the built DLL gets in. It is packed again when the plug-in, the host,
# a note or the pattern set changed.
find_program(ZQ_ZIP zip REQUIRED)
set(ZQ_DIST_ZIP_NAME zq_mesh-${ZQ_VERSION}-${ZQ_BITNESS}.zip)
set(ZQ_DIST_ZIP ${CMAKE_BINARY_DIR}/dist/${ZQ_DIST_ZIP_NAME})
set(ZQ_DIST_STAGE ${CMAKE_BINARY_DIR}/dist-stage)
set(ZQ_DIST_PATTERNS ${CMAKE_BINARY_DIR}/dist-patterns)
zq_write_pattern_set(zq_dist_patterns ${ZQ_DIST_PATTERNS} FRESH)
add_custom_command(OUTPUT ${ZQ_DIST_ZIP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZQ_DIST_STAGE} ${CMAKE_BINARY_DIR}/dist
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZQ_DIST_STAGE}/zq_mesh ${CMAKE_BINARY_DIR}/dist
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:zq_mesh> $<TARGET_FILE:zqhost> ${ZQ_DIST_TEXTS}
            ${ZQ_DIST_STAGE}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${ZQ_DIST_PATTERNS} ${ZQ_DIST_STAGE}/zq_mesh
    COMMAND ${CMAKE_COMMAND} -E chdir ${ZQ_DIST_STAGE} ${ZQ_ZIP} -q -X -r ${ZQ_DIST_ZIP}
            $<TARGET_FILE_NAME:zq_mesh> zq_mesh $<TARGET_FILE_NAME:zqhost> LIESMICH.txt README.txt LICENSE.txt
    DEPENDS zq_mesh zqhost ${ZQ_DIST_TEXTS} ${ZQ_PATTERN_SET_FILE_zq_dist_patterns}
    COMMENT "Packing ${ZQ_DIST_ZIP_NAME}"
    VERBATIM
)
add_custom_target(zq_dist_zip ALL DEPENDS ${ZQ_DIST_ZIP})
add_dependencies(zq_dist_zip zq_dist_patterns)

set(ZQ_DIST_DIR ${CMAKE_SOURCE_DIR}/dist CACHE PATH "Folder the dist target copies the zip to")
add_custom_target(dist
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZQ_DIST_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${ZQ_DIST_ZIP} ${ZQ_DIST_DIR}
    COMMENT "Copying ${ZQ_DIST_ZIP_NAME} to ${ZQ_DIST_DIR}"
    VERBATIM
)
add_dependencies(dist zq_dist_zip)

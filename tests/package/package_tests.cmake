# The Debian package as a user gets it: package.build makes the .deb as
# "make deb" does; the other cases check what it holds,
# run the programs it installs away from the build, build a host of the
# native interface with its pkg-config file, and run lintian over it.
# package.man_page checks the manual page against zqhost's own usage text.
# package.no_test_hooks.* look for the test hooks in the shipped programs.
set(ZQ_PACKAGE_TEST_ENVIRONMENT
    "ZQ_BUILD_DEB=${CMAKE_SOURCE_DIR}/packaging/build-deb"
    "ZQ_PACKAGE_DIR=${CMAKE_BINARY_DIR}/tests/package/deb"
    "ZQ_VERSION=${PROJECT_VERSION}"
    "ZQ_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    "ZQ_BUILD_DIR=${CMAKE_BINARY_DIR}"
    "ZQ_MAKE_PATTERNS=$<TARGET_FILE:make-patterns>"
    "ZQ_MAKE_SAMPLE=$<TARGET_FILE:make-sample>"
    "ZQHOST=$<TARGET_FILE:zqhost_native>"
    ${ZQ_IMAGE_TOOLS_ENVIRONMENT})

add_test(NAME package.build COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/package_tests.sh build)
set_tests_properties(package.build PROPERTIES FIXTURES_SETUP zq_deb_package)
foreach(case contents installed_run lintian pkg_config)
    add_test(NAME package.${case} COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/package_tests.sh ${case})
    set_tests_properties(package.${case} PROPERTIES FIXTURES_REQUIRED zq_deb_package)
endforeach()
add_test(NAME package.man_page COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/man_page.sh)

set_tests_properties(package.build package.contents package.installed_run package.lintian package.pkg_config
    package.man_page
    PROPERTIES LABELS package TIMEOUT 300 ENVIRONMENT "${ZQ_PACKAGE_TEST_ENVIRONMENT}")

# The shipped native programs as built carry none of the test builds' hooks
# and counters (their test libraries, which must, show that nm sees them).
add_test(NAME package.no_test_hooks.zqhost
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/no_test_hooks.sh ${CMAKE_NM} $<TARGET_FILE:zqhost_native>
        ImageioAlloc $<TARGET_FILE:zq_imageio> $<TARGET_FILE:zq_core>)
add_test(NAME package.no_test_hooks.library
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/no_test_hooks.sh ${CMAKE_NM} $<TARGET_FILE:zq_mesh_shared>
        AllocBlock $<TARGET_FILE:zq_imageio> $<TARGET_FILE:zq_core>)
set_tests_properties(package.no_test_hooks.zqhost package.no_test_hooks.library PROPERTIES LABELS package)

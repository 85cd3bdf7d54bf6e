# The native zqhost beside this build's zqhost.exe on the same pictures
# (tests/host/cross_check.sh), in the Wine pass. The native zqhost is the
# native build's, in the folder of the native tools this build runs
# (ZQ_TOOLS_DIR), which make test-wine builds first.
set(ZQ_NATIVE_ZQHOST ${ZQ_TOOLS_DIR}/zqhost CACHE FILEPATH
    "The native zqhost that the cross-check runs beside zqhost.exe")
set(name "${CMAKE_SYSTEM_PROCESSOR}.host.cross_check")
add_test(NAME ${name} COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cross_check.sh)
set_tests_properties(${name} PROPERTIES
    LABELS wine
    TIMEOUT 600
    # Its runs with --pattern and --color make folders in the prefix's temporary folder.
    RESOURCE_LOCK wine_shared_folders
    ENVIRONMENT "ZQHOST=$<TARGET_FILE:zqhost>;ZQ_NATIVE_ZQHOST=${ZQ_NATIVE_ZQHOST};ZQ_SCRATCH=${CMAKE_CURRENT_BINARY_DIR}/scratch;${ZQ_IMAGE_TOOLS_ENVIRONMENT}")

# The plug-in in a real GIMP 2.10 (label "gimp"): headless batch runs with
# Script-Fu, and the dialog under Xvfb. Each test starts GIMP with a private
# profile copied from one made by the fixture. A timeout is a hang check.
set(ZQ_GIMP_TEST_DIR ${CMAKE_SOURCE_DIR}/tests/gimp)
set(ZQ_GIMP_WORK ${CMAKE_BINARY_DIR}/test-tmp/gimp)
set(ZQ_GIMP_TEMPLATE ${ZQ_GIMP_WORK}/profile-template)

add_executable(soft_selection_check ${ZQ_GIMP_TEST_DIR}/soft_selection_check.cpp)
target_compile_options(soft_selection_check PRIVATE ${ZQ_WARNINGS})

add_test(NAME gimp.ProfileTemplate
    COMMAND ${ZQ_GIMP_TEST_DIR}/make_profile_template.sh ${ZQ_GIMP_TEMPLATE} ${ZQ_GIMP_PLUGIN_DIR}/..)
set_tests_properties(gimp.ProfileTemplate PROPERTIES
    FIXTURES_SETUP gimp_profile LABELS gimp TIMEOUT 300)

add_test(NAME gimp.BatchCasesAsZqhostPaintsThem
    COMMAND ${ZQ_GIMP_TEST_DIR}/gimp_batch_test.sh ${ZQ_GIMP_WORK}/batch $<TARGET_FILE:zqhost_native>
            $<TARGET_FILE:make-sample> $<TARGET_FILE:soft_selection_check> ${ZQ_GIMP_PLUGIN_DIR}/..
            ${ZQ_GIMP_TEMPLATE})
set_tests_properties(gimp.BatchCasesAsZqhostPaintsThem PROPERTIES
    FIXTURES_REQUIRED gimp_profile LABELS gimp TIMEOUT 900)

add_executable(find_picture ${ZQ_GIMP_TEST_DIR}/find_picture.cpp)
target_compile_options(find_picture PRIVATE ${ZQ_WARNINGS})

add_test(NAME gimp.DialogShowsAndAppliesAsZqhostPaints
    COMMAND ${ZQ_GIMP_TEST_DIR}/gimp_dialog_test.sh ${ZQ_GIMP_WORK}/dialog $<TARGET_FILE:zqhost_native>
            $<TARGET_FILE:make-sample> $<TARGET_FILE:find_picture> ${ZQ_GIMP_PLUGIN_DIR}/.. ${ZQ_GIMP_TEMPLATE})
set_tests_properties(gimp.DialogShowsAndAppliesAsZqhostPaints PROPERTIES
    FIXTURES_REQUIRED gimp_profile LABELS gimp TIMEOUT 600)

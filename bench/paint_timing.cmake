# The Windows timing program of the pictures the dialogs paint (run by
# `make bench` under scripts/with-wine); it links the plug-in's code directly.
add_executable(paint_timing ${CMAKE_CURRENT_LIST_DIR}/paint_timing.cpp)
target_include_directories(paint_timing PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/resources)
target_compile_options(paint_timing PRIVATE ${ZQ_WARNINGS})
target_link_libraries(paint_timing PRIVATE zq_core_win user32 gdi32)
target_link_options(paint_timing PRIVATE -static)
add_dependencies(paint_timing zq_mesh pattern_files)

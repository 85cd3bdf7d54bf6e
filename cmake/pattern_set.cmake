# zq_write_pattern_set(TARGET FOLDER [FRESH] [ALL]): the custom target TARGET
# writes the shipped pattern set into FOLDER with the generator make-patterns,
# again only when the generator has changed. The generator is this build's
# target make-patterns where there is one (the native builds), otherwise the
# prebuilt tool ZQ_MAKE_PATTERNS of the native build (cmake/native_tools.cmake:
# the Windows and fuzz builds). FRESH empties FOLDER first, so that it holds
# the generator's files and nothing else (for what is installed, zipped or
# copied further); ALL builds TARGET with the default target.
#
# The generator names the files of the set; the default pattern, mesh1.bmp,
# stands for them. ZQ_PATTERN_SET_FILE_<TARGET> is that file's path: a command
# that takes the set further depends on it, and its target on TARGET, so that
# the set is written by TARGET alone and before the command runs.
function(zq_write_pattern_set target folder)
    cmake_parse_arguments(PARSE_ARGV 2 arg "FRESH;ALL" "" "")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "zq_write_pattern_set(${target}): unknown arguments '${arg_UNPARSED_ARGUMENTS}'")
    endif()
    if(TARGET make-patterns)
        # A target name as the command runs its file; as a dependency it
        # builds the generator first and writes the set again when it changed.
        set(generator make-patterns)
    elseif(ZQ_MAKE_PATTERNS)
        set(generator ${ZQ_MAKE_PATTERNS})
    else()
        message(FATAL_ERROR "zq_write_pattern_set(${target}): this build has no target make-patterns "
            "and no ZQ_MAKE_PATTERNS (include cmake/native_tools.cmake first)")
    endif()
    set(empty_first)
    if(arg_FRESH)
        set(empty_first COMMAND ${CMAKE_COMMAND} -E rm -rf ${folder})
    endif()
    set(default_pattern ${folder}/mesh1.bmp)
    add_custom_command(OUTPUT ${default_pattern}
        ${empty_first}
        COMMAND ${generator} ${folder}
        DEPENDS ${generator}
        COMMENT "Writing the pattern set into ${folder}"
        VERBATIM
    )
    set(all)
    if(arg_ALL)
        set(all ALL)
    endif()
    add_custom_target(${target} ${all} DEPENDS ${default_pattern})
    set(ZQ_PATTERN_SET_FILE_${target} ${default_pattern} PARENT_SCOPE)
endfunction()

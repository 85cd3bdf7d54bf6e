# The outside programs the tests and the seed corpora take as oracles or as
# writers of files no one here wrote:
# ImageMagick's convert, identify and compare, pngcheck and exiftool (Debian
# packages, installed by scripts/setup-deps). They are looked for in /usr/bin
# first: another program named convert may stand earlier on PATH.
#
#   ZQ_CONVERT ZQ_IDENTIFY ZQ_COMPARE ZQ_PNGCHECK ZQ_EXIFTOOL
#                                their paths (cache entries)
#   ZQ_IMAGE_TOOLS_ENVIRONMENT   the same as NAME=PATH entries for a test's
#                                ENVIRONMENT (tests/zqhost_checks.sh reads them)
#   zq_image_tool_definitions(TARGET)   the same as compile definitions of the
#                                C++ tests (tests/native/image_oracle.h)
foreach(tool convert identify compare pngcheck exiftool)
    string(TOUPPER ${tool} name)
    find_program(ZQ_${name} ${tool} HINTS /usr/bin DOC "The ${tool} program the tests run")
    if(NOT ZQ_${name})
        message(FATAL_ERROR "The tests need the program '${tool}' and it is in neither /usr/bin nor on "
            "PATH: run scripts/setup-deps (Debian's imagemagick, pngcheck and libimage-exiftool-perl), "
            "or name it with -DZQ_${name}=/path/to/${tool}.")
    endif()
endforeach()

set(ZQ_IMAGE_TOOLS_ENVIRONMENT
    "ZQ_CONVERT=${ZQ_CONVERT}"
    "ZQ_IDENTIFY=${ZQ_IDENTIFY}"
    "ZQ_COMPARE=${ZQ_COMPARE}"
    "ZQ_PNGCHECK=${ZQ_PNGCHECK}"
    "ZQ_EXIFTOOL=${ZQ_EXIFTOOL}")

function(zq_image_tool_definitions target)
    target_compile_definitions(${target} PRIVATE
        ZQ_CONVERT="${ZQ_CONVERT}" ZQ_IDENTIFY="${ZQ_IDENTIFY}"
        ZQ_COMPARE="${ZQ_COMPARE}" ZQ_PNGCHECK="${ZQ_PNGCHECK}" ZQ_EXIFTOOL="${ZQ_EXIFTOOL}")
endfunction()

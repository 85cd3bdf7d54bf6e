# zq_codec_libraries: the image codec libraries of the Windows builds, static,
# as scripts/build-codec-libs makes them from Debian's sources into
# build/codec-libs/<triple>/ (the presets point ZQ_CODEC_LIBS_DIR there):
# libtiff over libwebp, libzstd, liblzma and libjpeg-turbo, and libpng, all
# over the static zlib of libz-mingw-w64-dev.

set(ZQ_CODEC_LIBS_DIR "" CACHE PATH
    "Folder of the Windows codec libraries (include/, lib/), made by scripts/build-codec-libs")
if(NOT ZQ_CODEC_LIBS_DIR OR NOT EXISTS "${ZQ_CODEC_LIBS_DIR}/lib/libtiff.a")
    message(FATAL_ERROR "No codec libraries in '${ZQ_CODEC_LIBS_DIR}': "
        "run scripts/build-codec-libs (or make codec-libs) first")
endif()

# The static libz.a, as the image file layer takes it.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

add_library(zq_codec_libraries INTERFACE)
target_include_directories(zq_codec_libraries SYSTEM INTERFACE "${ZQ_CODEC_LIBS_DIR}/include")
# lzma.h declares its functions as DLL imports unless told the library is static.
target_compile_definitions(zq_codec_libraries INTERFACE LZMA_API_STATIC)
# In link order: each library before those it uses. libsharpyuv stands on its
# own only in later libwebp versions; this one has it inside libwebp.
set(zq_codec_library_files)
foreach(name tiff webp sharpyuv zstd lzma jpeg png16)
    set(file "${ZQ_CODEC_LIBS_DIR}/lib/lib${name}.a")
    if(EXISTS "${file}")
        list(APPEND zq_codec_library_files "${file}")
    elseif(NOT name STREQUAL "sharpyuv")
        message(FATAL_ERROR "${file} is missing: run scripts/build-codec-libs (or make codec-libs)")
    endif()
endforeach()
target_link_libraries(zq_codec_libraries INTERFACE ${zq_codec_library_files} ZLIB::ZLIB)

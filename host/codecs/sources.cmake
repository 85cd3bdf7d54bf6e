# The codec layer: platform-free, the same in both hosts, over libpng,
# libjpeg-turbo and libtiff (the target zq_codec_libraries: the system's
# libraries natively, static ones cross-built from the same sources for
# Windows) and imageio/'s BMP and PNG code.
list(APPEND ZQ_HOST_PURE_SOURCES
    host/codecs/bmp_codec.cpp
    host/codecs/codec.cpp
    host/codecs/exif.cpp
    host/codecs/file_window.cpp
    host/codecs/image_formats.cpp
    host/codecs/image_input.cpp
    host/codecs/image_reader.cpp
    host/codecs/jpeg_codec.cpp
    host/codecs/jpeg_writer.cpp
    host/codecs/metadata.cpp
    host/codecs/metadata_chunks.cpp
    host/codecs/orientation.cpp
    host/codecs/read_ahead.cpp
    host/codecs/png_codec.cpp
    host/codecs/tiff_codec.cpp
)

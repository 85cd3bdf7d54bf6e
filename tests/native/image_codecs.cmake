# Image files written by ImageMagick in every form the codec layer's readers
# convert, and ImageMagick's own decoding of each (raw RGBA, rows top to
# bottom, alpha opaque where the file has none; 16 bits a sample, most
# significant byte first, for the 16-bit files): files no one here wrote,
# decoded by a decoder no one here wrote.
set(ZQ_CODEC_IMAGES ${CMAKE_BINARY_DIR}/codec-images)
set(ZQ_CONVERT /usr/bin/convert)
set(ZQ_CODEC_OUTPUTS)
set(ZQ_CODEC_COMMANDS)

# The file `name`, written from `source` (a picture in the folder) with the
# arguments after it, and its decoding at `depth` bits as `name`.rgba.
macro(zq_codec_image name depth source)
    zq_codec_image_as("" ${name} ${depth} ${source} ${ARGN})
endmacro()

# The same, written by ImageMagick's coder `coder` (as "TIFF64:"), which no
# option of the plain name selects.
macro(zq_codec_image_as coder name depth source)
    list(APPEND ZQ_CODEC_OUTPUTS ${ZQ_CODEC_IMAGES}/${name} ${ZQ_CODEC_IMAGES}/${name}.rgba)
    list(APPEND ZQ_CODEC_COMMANDS
        COMMAND ${ZQ_CONVERT} ${ZQ_CODEC_IMAGES}/${source} ${ARGN} ${coder}${ZQ_CODEC_IMAGES}/${name}
        COMMAND ${ZQ_CONVERT} ${ZQ_CODEC_IMAGES}/${name}[0] -colorspace sRGB -alpha on -depth ${depth}
                -endian MSB rgba:${ZQ_CODEC_IMAGES}/${name}.rgba)
endmacro()

# Colour pictures 37 x 23 (no side a multiple of 8 or 16), a gradient with
# noise at 16 bits, so that neighbouring pixels and the two bytes of a
# sample differ; one with an alpha ramp; a second page; one of four shades
# of grey in large areas, for the 1- to 4-bit forms; and a smooth one of
# 64 x 48, for what JPEG loses.
list(APPEND ZQ_CODEC_COMMANDS
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZQ_CODEC_IMAGES}
    COMMAND ${ZQ_CONVERT} -size 37x23 -seed 7 "gradient:rgb(250,20,40)-rgb(10,200,230)"
            -attenuate 0.5 +noise Gaussian -depth 16 ${ZQ_CODEC_IMAGES}/base.miff
    COMMAND ${ZQ_CONVERT} ${ZQ_CODEC_IMAGES}/base.miff
            ( -size 23x37 gradient:white-black -rotate 90 ) -compose CopyOpacity -composite
            ${ZQ_CODEC_IMAGES}/alpha.miff
    COMMAND ${ZQ_CONVERT} -size 37x23 -seed 8 plasma:yellow-navy -depth 16 ${ZQ_CODEC_IMAGES}/page2.miff
    COMMAND ${ZQ_CONVERT} -size 37x23 xc:white -fill black -draw "rectangle 0,0 12,22"
            -fill gray67 -draw "rectangle 13,0 24,10" -fill gray33 -draw "rectangle 13,11 36,22"
            -fill black -draw "point 36,0" ${ZQ_CODEC_IMAGES}/shades.miff
    COMMAND ${ZQ_CONVERT} -size 64x48 radial-gradient:orange-teal -depth 8 ${ZQ_CODEC_IMAGES}/smooth.miff
)

# PNG: every colour type and bit depth, palette with transparency, interlaced.
zq_codec_image(rgb8.png 8 base.miff -define png:format=png24)
zq_codec_image(rgba8.png 8 alpha.miff -define png:format=png32)
zq_codec_image(rgb16.png 16 base.miff -define png:format=png48)
zq_codec_image(rgba16.png 16 alpha.miff -define png:format=png64)
zq_codec_image(grey8.png 8 base.miff -colorspace gray -define png:color-type=0 -define png:bit-depth=8)
zq_codec_image(grey16.png 16 base.miff -colorspace gray -define png:color-type=0 -define png:bit-depth=16)
zq_codec_image(grey4.png 8 shades.miff -colorspace gray -depth 4 -define png:color-type=0 -define png:bit-depth=4)
zq_codec_image(grey2.png 8 shades.miff -colorspace gray -depth 2 -define png:color-type=0 -define png:bit-depth=2)
zq_codec_image(grey1.png 8 shades.miff -threshold 50% -define png:color-type=0 -define png:bit-depth=1)
zq_codec_image(grey_alpha8.png 8 alpha.miff -colorspace gray -define png:color-type=4 -define png:bit-depth=8)
zq_codec_image(grey_alpha16.png 16 alpha.miff -colorspace gray -define png:color-type=4 -define png:bit-depth=16)
zq_codec_image(palette8.png 8 base.miff -colors 200 -define png:format=png8)
zq_codec_image(palette4.png 8 shades.miff -colors 4 -define png:color-type=3 -define png:bit-depth=4)
zq_codec_image(palette_alpha.png 8 alpha.miff -colors 100 -define png:format=png8)
zq_codec_image(interlaced.png 8 base.miff -interlace PNG -define png:format=png24)
zq_codec_image(interlaced16.png 16 alpha.miff -interlace PNG -define png:format=png64)
zq_codec_image(dpi.png 8 base.miff -units PixelsPerInch -density 150 -define png:format=png24)
zq_codec_image(smooth.png 8 smooth.miff -define png:format=png24)

# JPEG: the chroma subsamplings, grey, progressive, Adobe CMYK, density in cm.
zq_codec_image(ycc420.jpg 8 base.miff -quality 85 -sampling-factor 2x2,1x1,1x1)
zq_codec_image(ycc422.jpg 8 base.miff -quality 85 -sampling-factor 2x1,1x1,1x1)
zq_codec_image(ycc444.jpg 8 base.miff -quality 85 -sampling-factor 1x1,1x1,1x1)
zq_codec_image(grey.jpg 8 base.miff -colorspace gray)
zq_codec_image(progressive.jpg 8 base.miff -interlace JPEG)
zq_codec_image(cmyk.jpg 16 base.miff -colorspace cmyk)
zq_codec_image(dpi.jpg 8 base.miff -units PixelsPerCentimeter -density 40)

# TIFF: each compression, predictor, tiles, separate planes, palette, grey
# and bilevel, 16 bits in both byte orders, alpha, CMYK, pages, BigTIFF.
zq_codec_image(none.tif 8 base.miff -depth 8 -compress None)
zq_codec_image(lzw.tif 8 base.miff -depth 8 -compress LZW -define tiff:predictor=1 -define tiff:rows-per-strip=5)
zq_codec_image(lzw_predictor.tif 8 base.miff -depth 8 -compress LZW -define tiff:predictor=2)
zq_codec_image(zip.tif 8 base.miff -depth 8 -compress Zip)
zq_codec_image(packbits.tif 8 base.miff -depth 8 -compress RLE)
zq_codec_image(jpeg.tif 8 base.miff -depth 8 -compress JPEG)
zq_codec_image(ycbcr_jpeg.tif 8 base.miff -depth 8 -compress JPEG -colorspace YCbCr)
zq_codec_image(lzma.tif 8 base.miff -depth 8 -compress LZMA)
zq_codec_image(zstd.tif 8 base.miff -depth 8 -compress Zstd)
zq_codec_image(webp.tif 8 base.miff -depth 8 -compress WebP)
zq_codec_image(tiled.tif 8 base.miff -depth 8 -compress LZW -define tiff:tile-geometry=16x16)
zq_codec_image(planes.tif 8 base.miff -depth 8 -compress LZW -interlace Plane -define tiff:rows-per-strip=4)
zq_codec_image(planes16.tif 16 base.miff -depth 16 -interlace Plane)
zq_codec_image(planes_tiled.tif 8 alpha.miff -depth 8 -interlace Plane -define tiff:tile-geometry=16x16)
zq_codec_image(palette8.tif 16 base.miff -depth 8 -colors 200 -type Palette)
zq_codec_image(palette4.tif 8 shades.miff -colors 4 -type Palette -depth 4)
zq_codec_image(grey8.tif 8 base.miff -colorspace gray -depth 8)
zq_codec_image(grey16.tif 16 base.miff -colorspace gray -depth 16)
zq_codec_image(grey4.tif 8 shades.miff -colorspace gray -depth 4)
zq_codec_image(group4.tif 8 shades.miff -threshold 50% -type bilevel -compress Group4)
zq_codec_image(fax3.tif 8 shades.miff -threshold 50% -type bilevel -compress Fax)
zq_codec_image(white_is_zero.tif 8 base.miff -colorspace gray -depth 8 -define quantum:polarity=min-is-white)
zq_codec_image(rgb16.tif 16 base.miff -depth 16)
zq_codec_image(rgb16_msb.tif 16 base.miff -depth 16 -endian MSB -compress Zip)
zq_codec_image(rgba8.tif 8 alpha.miff -depth 8)
zq_codec_image(rgba16.tif 16 alpha.miff -depth 16 -compress LZW)
zq_codec_image(grey_alpha.tif 8 alpha.miff -colorspace gray -depth 8)
zq_codec_image(cmyk.tif 16 base.miff -depth 8 -colorspace cmyk)
zq_codec_image(ycbcr_lzw.tif 8 base.miff -depth 8 -colorspace YCbCr -compress LZW)
zq_codec_image_as(TIFF64: bigtiff.tif 8 base.miff -depth 8 -compress LZW)
zq_codec_image(dpi.tif 8 base.miff -depth 8 -units PixelsPerCentimeter -density 40)
list(APPEND ZQ_CODEC_OUTPUTS ${ZQ_CODEC_IMAGES}/pages.tif ${ZQ_CODEC_IMAGES}/pages.tif.rgba)
list(APPEND ZQ_CODEC_COMMANDS
    COMMAND ${ZQ_CONVERT} ${ZQ_CODEC_IMAGES}/base.miff ${ZQ_CODEC_IMAGES}/page2.miff -depth 8
            ${ZQ_CODEC_IMAGES}/pages.tif
    COMMAND ${ZQ_CONVERT} ${ZQ_CODEC_IMAGES}/pages.tif[0] -alpha on -depth 8 rgba:${ZQ_CODEC_IMAGES}/pages.tif.rgba)

# BMP: 32 bits with an alpha mask in a version 5 and a version 4 header.
zq_codec_image(rgba_v5.bmp 8 alpha.miff -depth 8)
zq_codec_image(rgba_v4.bmp 8 alpha.miff -depth 8 -define bmp:format=bmp4)

# Forms the readers refuse, each with its own reason.
list(APPEND ZQ_CODEC_OUTPUTS ${ZQ_CODEC_IMAGES}/cmyk16.tif ${ZQ_CODEC_IMAGES}/float.tif ${ZQ_CODEC_IMAGES}/lab.tif)
list(APPEND ZQ_CODEC_COMMANDS
    COMMAND ${ZQ_CONVERT} ${ZQ_CODEC_IMAGES}/base.miff -depth 8 -colorspace Lab ${ZQ_CODEC_IMAGES}/lab.tif
    COMMAND ${ZQ_CONVERT} ${ZQ_CODEC_IMAGES}/base.miff -colorspace cmyk -depth 16 ${ZQ_CODEC_IMAGES}/cmyk16.tif
    COMMAND ${ZQ_CONVERT} ${ZQ_CODEC_IMAGES}/base.miff -depth 32 -define quantum:format=floating-point -compress Zip
            ${ZQ_CODEC_IMAGES}/float.tif)

add_custom_command(
    OUTPUT ${ZQ_CODEC_OUTPUTS}
    ${ZQ_CODEC_COMMANDS}
    DEPENDS ${CMAKE_CURRENT_LIST_FILE}
    COMMENT "Writing the image codecs' test files with ImageMagick"
    VERBATIM
)
add_custom_target(codec_test_images DEPENDS ${ZQ_CODEC_OUTPUTS})

# zlib's checksum mends the PNG chunks the tests damage.
find_package(ZLIB REQUIRED)
target_link_libraries(native_test_image_codecs PRIVATE ZLIB::ZLIB)
target_compile_definitions(native_test_image_codecs PRIVATE ZQ_CODEC_IMAGES="${ZQ_CODEC_IMAGES}")
add_dependencies(native_test_image_codecs codec_test_images)

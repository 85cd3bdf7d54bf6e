# Image files carrying metadata, written by ImageMagick and exiftool, for the
# metadata tests: EXIF in both byte orders in JPEG, in PNG (exiftool's eXIf,
# and ImageMagick's copy of it) and in a TIFF file's own directories; the
# tests read them back with exiftool too.
set(ZQ_METADATA_FILES ${CMAKE_BINARY_DIR}/metadata-files)
set(ZQ_EXIFTOOL /usr/bin/exiftool)
set(ZQ_EXIF_TAGS -Make=Canon "-Model=EOS 5D" -Software=zq-test "-Artist=A. Person" "-Copyright=(c) Someone"
    "-ImageDescription=A test picture" "-ModifyDate=2024:05:06 07:08:10" "-Orientation#=6"
    "-DateTimeOriginal=2024:05:06 07:08:09" -ExposureTime=1/250 -FNumber=2.8 -ISO=200 -UserComment=hello
    -InteropIndex=R98 -GPSLatitude=48.5 -GPSLatitudeRef=N -GPSLongitude=11.25 -GPSLongitudeRef=E
    -GPSAltitude=520.5 -GPSAltitudeRef=0 -GPSTimeStamp=07:08:09 -GPSDateStamp=2024:05:06)
set(ZQ_METADATA_OUTPUTS)
foreach(name plain.jpg plain.png tagged-mm.jpg tagged-ii.jpg tagged-ii.png tagged-magick.png tagged-mm.tif
        bigtiff.tif)
    list(APPEND ZQ_METADATA_OUTPUTS ${ZQ_METADATA_FILES}/${name})
endforeach()
add_custom_command(
    OUTPUT ${ZQ_METADATA_OUTPUTS}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZQ_METADATA_FILES}
    COMMAND ${ZQ_CONVERT} -size 16x8 gradient:red-blue -strip ${ZQ_METADATA_FILES}/plain.jpg
    COMMAND ${ZQ_CONVERT} -size 16x8 gradient:red-blue -strip ${ZQ_METADATA_FILES}/plain.png
    COMMAND ${ZQ_CONVERT} -size 16x8 gradient:red-blue -strip -depth 8 -define tiff:endian=msb ${ZQ_METADATA_FILES}/tagged-mm.tif
    COMMAND ${ZQ_CONVERT} -size 16x8 gradient:red-blue -strip -depth 8 TIFF64:${ZQ_METADATA_FILES}/bigtiff.tif
    COMMAND ${CMAKE_COMMAND} -E copy ${ZQ_METADATA_FILES}/plain.jpg ${ZQ_METADATA_FILES}/tagged-mm.jpg
    COMMAND ${CMAKE_COMMAND} -E copy ${ZQ_METADATA_FILES}/plain.jpg ${ZQ_METADATA_FILES}/tagged-ii.jpg
    COMMAND ${CMAKE_COMMAND} -E copy ${ZQ_METADATA_FILES}/plain.png ${ZQ_METADATA_FILES}/tagged-ii.png
    COMMAND ${ZQ_EXIFTOOL} -q -overwrite_original -ExifByteOrder=MM ${ZQ_EXIF_TAGS} ${ZQ_METADATA_FILES}/tagged-mm.jpg
    COMMAND ${ZQ_EXIFTOOL} -q -overwrite_original -ExifByteOrder=II ${ZQ_EXIF_TAGS} ${ZQ_METADATA_FILES}/tagged-ii.jpg
    COMMAND ${ZQ_EXIFTOOL} -q -overwrite_original -ExifByteOrder=II ${ZQ_EXIF_TAGS} ${ZQ_METADATA_FILES}/tagged-ii.png
    COMMAND ${ZQ_EXIFTOOL} -q -overwrite_original ${ZQ_EXIF_TAGS} ${ZQ_METADATA_FILES}/tagged-mm.tif
    COMMAND ${ZQ_CONVERT} ${ZQ_METADATA_FILES}/tagged-mm.jpg ${ZQ_METADATA_FILES}/tagged-magick.png
    DEPENDS ${CMAKE_CURRENT_LIST_FILE}
    COMMENT "Writing the metadata tests' files with ImageMagick and exiftool"
    VERBATIM
)
add_custom_target(metadata_test_files DEPENDS ${ZQ_METADATA_OUTPUTS})
target_compile_definitions(native_test_exif PRIVATE ZQ_METADATA_FILES="${ZQ_METADATA_FILES}"
    ZQ_EXIFTOOL="${ZQ_EXIFTOOL}")
add_dependencies(native_test_exif metadata_test_files)

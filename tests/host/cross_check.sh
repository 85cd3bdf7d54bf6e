#!/usr/bin/env bash
# The same result everywhere: the native zqhost and zqhost.exe under Wine
# apply every shipped pattern, in a few colours, to the same pictures (BMP and
# PNG in several forms, widths 1 to 33, and one of 3000 x 2000 as BMP, PNG,
# JPEG and TIFF), writing BMP and PNG; and one pattern to JPEG and TIFF in
# the forms their readers convert, writing every format. Each pair of outputs
# must be the same file (both hosts use the same codec code), or where the
# bytes differ hold the same pixels. The same goes for files that carry alpha,
# 16 bits, grey, a colour profile, EXIF, XMP, comments, an orientation or
# pages, written with the encoders' options: their outputs, metadata and
# all, must match too. Their sheets of the patterns must hold
# the same pixels too.
#
#   cross_check.sh
#
# ctest runs it inside scripts/with-wine. The environment names the programs:
# ZQHOST (zqhost.exe), ZQ_NATIVE_ZQHOST (the native zqhost, with
# libzq_mesh.so and its zq_mesh/ beside it) and ZQ_SCRATCH. Exit 0 when every
# pair agreed, 1 when one did not.
set -u

source "$(dirname "$0")/../zqhost_checks.sh"

scratch="$ZQ_SCRATCH/cross_check"
rm -rf "$scratch"
mkdir -p "$scratch/small" "$scratch/large"
# The native runs keep their run settings and their user's settings here.
export TMPDIR="$scratch/tmp" HOME="$scratch/home"
mkdir -p "$TMPDIR"

if [ ! -x "$ZQ_NATIVE_ZQHOST" ]; then
    echo "FAIL: no native zqhost at $ZQ_NATIVE_ZQHOST (build the native preset first)" >&2
    exit 1
fi

# The shipped set, which both builds write with the same generator; the
# other host tests' own patterns (zqtest_*) come and go beside it.
native_patterns="$(dirname "$ZQ_NATIVE_ZQHOST")/zq_mesh"
windows_patterns="$(dirname "$ZQHOST")/zq_mesh"
patterns=()
for file in "$native_patterns"/*.bmp; do
    name=${file##*/}
    case "$name" in zqtest_*) continue ;; esac
    patterns+=("$name")
    cmp -s "$file" "$windows_patterns/$name" || fail "the two builds do not ship the same $name"
done
[ ${#patterns[@]} -ge 5 ] || fail "only ${#patterns[@]} shipped patterns found in $native_patterns"

# Noise at every width from 1 to 33 (heights 1 to 17), as 24-bit BMP and RGB
# PNG, each width also in one of the converted forms: an 8-bit palette BMP,
# a PNG with alpha, a palette PNG.
forms=("BMP3:palette8.bmp:-colors 50 -type palette" "PNG32:rgba.png:-alpha set -channel A -fx i/w +channel"
    "PNG8:palette.png:-colors 50")
for width in $(seq 1 33); do
    height=$((1 + width * 7 % 17))
    source="$scratch/small/w$width.miff"
    "$MAGICK" -size "${width}x$height" -seed "$width" xc:gray +noise Random -depth 8 "$source" ||
        fail "ImageMagick: width $width"
    # Names that differ before the extension, as the outputs are named so.
    "$MAGICK" "$source" "BMP3:$scratch/small/w$width-bmp.bmp"
    "$MAGICK" "$source" "PNG24:$scratch/small/w$width-png.png"
    IFS=: read -r coder suffix options <<<"${forms[$((width % 3))]}"
    # shellcheck disable=SC2086 # the options are words
    "$MAGICK" "$source" $options "$coder:$scratch/small/w$width-$suffix" || fail "ImageMagick: $coder at width $width"
    rm -f "$source"
done
"$MAGICK" -size 3000x2000 -seed 3 plasma:fractal -attenuate 0.2 +noise Gaussian -depth 8 "BMP3:$scratch/large/big-bmp.bmp"
"$MAGICK" "$scratch/large/big-bmp.bmp" "PNG24:$scratch/large/big-png.png"
"$MAGICK" "$scratch/large/big-bmp.bmp" -quality 85 "JPEG:$scratch/large/big-jpg.jpg"
"$MAGICK" "$scratch/large/big-bmp.bmp" -compress lzw "TIFF:$scratch/large/big-tif.tif"

# JPEG and TIFF in the forms their readers convert, 37 x 23: odd sizes, so
# that chroma blocks and tiles stick out.
mkdir -p "$scratch/forms"
"$MAGICK" -size 37x23 -seed 7 "gradient:rgb(250,20,40)-rgb(10,200,230)" -attenuate 0.5 +noise Gaussian \
    -depth 16 "$scratch/forms.miff"
form_list=(
    "ycc420.jpg -quality 85 -sampling-factor 2x2,1x1,1x1"
    "ycc444.jpg -quality 85 -sampling-factor 1x1,1x1,1x1"
    "grey.jpg -colorspace gray"
    "progressive.jpg -interlace JPEG"
    "cmyk.jpg -colorspace cmyk"
    "lzw.tif -depth 8 -compress LZW -define tiff:predictor=2"
    "zip16.tif -depth 16 -compress Zip"
    "jpeg.tif -depth 8 -compress JPEG"
    "tiled.tif -depth 8 -compress LZW -define tiff:tile-geometry=16x16"
    "planes.tif -depth 8 -interlace Plane"
    "palette.tif -depth 8 -colors 50 -type Palette"
    "ycbcr.tif -depth 8 -colorspace YCbCr -compress LZW"
    "zstd.tif -depth 8 -compress Zstd"
    "lzma.tif -depth 8 -compress LZMA"
    "webp.tif -depth 8 -compress WebP"
    "bigtiff.tif -depth 8 -compress LZW"
)
for form in "${form_list[@]}"; do
    read -r name options <<<"$form"
    prefix=
    [ "$name" = bigtiff.tif ] && prefix=TIFF64:
    # shellcheck disable=SC2086 # the options are words
    "$MAGICK" "$scratch/forms.miff" $options "$prefix$scratch/forms/$name" || fail "ImageMagick: $name"
done

# What the files hold beside their pixels: alpha, 16 bits, grey, an ICC
# profile, EXIF, XMP and comments, orientations and pages, 29 x 19.
mkdir -p "$scratch/kept" "$scratch/pages"
icc=/usr/share/color/icc/ghostscript/default_rgb.icc
"$MAGICK" "$scratch/forms.miff" -crop 29x19+0+0 +repage \( -size 19x29 gradient:white-gray10 -rotate 90 \) \
    -compose CopyOpacity -composite "$scratch/kept.miff"
kept_list=(
    "rgba16.png PNG64 -profile $icc"
    "greya8.png PNG -colorspace gray -depth 8"
    "grey16.png PNG -alpha off -colorspace gray -depth 16"
    "palette.png PNG8 -colors 40"
    "rgba16t.tif TIFF -compress Zip -profile $icc"
    "grey8.tif TIFF -alpha off -colorspace gray -depth 8 -compress RLE"
    "alpha.bmp BMP -depth 8"
    "photo.jpg JPEG -alpha off -depth 8 -quality 80 -profile $icc"
    "grey.jpg JPEG -alpha off -colorspace gray -quality 90"
    "turned6.jpg JPEG -alpha off -depth 8 -orient RightTop"
    "turned5.tif TIFF -alpha off -depth 8 -orient LeftTop -compress LZW"
)
for form in "${kept_list[@]}"; do
    read -r name coder options <<<"$form"
    # shellcheck disable=SC2086 # the options are words
    "$MAGICK" "$scratch/kept.miff" $options "$coder:$scratch/kept/$name" || fail "ImageMagick: $name"
done
for name in rgba16.png rgba16t.tif photo.jpg turned6.jpg; do
    exiftool -q -q -overwrite_original -Make=ZQCam -Model="Z 1" -DateTimeOriginal="2024:05:06 07:08:09" \
        -GPSLatitude=48.1 -GPSLatitudeRef=N -Copyright="(c) The tests" -XMP-dc:Title=kept -Comment="a comment" \
        "$scratch/kept/$name" || fail "exiftool could not tag $name"
done
"$MAGICK" "$scratch/kept.miff" \( +clone -negate \) \( +clone -flop \) -alpha off -depth 8 -compress LZW \
    "TIFF:$scratch/pages/pages.tif" || fail "ImageMagick: pages.tif"
rm -f "$scratch/forms.miff" "$scratch/kept.miff"

# run HOST PATTERN COLOR FORMAT: every picture through HOST into
# $scratch/HOST/PATTERN-COLOR-FORMAT/.
run() {
    local host=$1 pattern=$2 color=$3 format=$4
    local out="$scratch/$host/${pattern%.bmp}-$color-$format"
    local program=("$ZQ_NATIVE_ZQHOST")
    [ "$host" = windows ] && program=(wine "$ZQHOST")
    "${program[@]}" apply "$scratch/small/*.bmp" "$scratch/small/*.png" "$scratch/large/*" --out-dir "$out" \
        --format "$format" --pattern "$pattern" --color "$color" --settings "$scratch/settings" \
        >"$scratch/stdout" 2>"$scratch/stderr" ||
        fail "$host: $pattern in $color to $format: status $?: $(grep '^zqhost: ' "$scratch/stderr")"
}

# Each pattern in two of the colours (one a format), each colour with most
# patterns: a black fill, a colour, and white (the dialog's preview draws
# that one on black, the filter as any other).
colors=(0,0,0 200,40,0 255,255,255)
for index in "${!patterns[@]}"; do
    for format_index in 0 1; do
        format=bmp
        [ "$format_index" = 1 ] && format=png
        color=${colors[$(((index + format_index) % 3))]}
        run native "${patterns[$index]}" "$color" "$format"
        run windows "${patterns[$index]}" "$color" "$format"
    done
done
for host in native windows; do
    program=("$ZQ_NATIVE_ZQHOST")
    [ "$host" = windows ] && program=(wine "$ZQHOST")
    for format in png bmp jpg tif; do
        "${program[@]}" apply "$scratch/forms/*" --out-dir "$scratch/$host/forms-$format" --format "$format" \
            --pattern dots2.bmp --color 30,90,250 --settings "$scratch/settings" \
            >"$scratch/stdout" 2>"$scratch/stderr" ||
            fail "$host: the JPEG and TIFF forms to $format: status $?: $(grep '^zqhost: ' "$scratch/stderr")"
    done
    # What comes through, in a colour and in grey (which keeps grey grey),
    # and with the encoders' options; the pages into TIFF and one of them
    # into PNG.
    kept_runs=(
        "kept-png-color png --color 30,90,250"
        "kept-png-grey png --color 128,128,128"
        "kept-jpg-color jpg --color 30,90,250"
        "kept-jpg-grey jpg --color 128,128,128 --quality 70 --subsampling 420"
        "kept-tif-color tif --color 30,90,250"
        "kept-tif-grey tif --color 128,128,128 --compression deflate"
        "kept-bmp-color bmp --color 30,90,250"
        "kept-png-stored png --color 30,90,250 --keep-orientation"
    )
    for kept_run in "${kept_runs[@]}"; do
        read -r folder format options <<<"$kept_run"
        # shellcheck disable=SC2086 # the options are words
        "${program[@]}" apply "$scratch/kept/*" --out-dir "$scratch/$host/$folder" --format "$format" \
            --pattern dots2.bmp $options --settings "$scratch/settings" >"$scratch/stdout" 2>"$scratch/stderr" ||
            fail "$host: $folder: status $?: $(grep '^zqhost: ' "$scratch/stderr")"
    done
    for format in tif "png --page 2"; do
        # shellcheck disable=SC2086 # the page option is words
        "${program[@]}" apply "$scratch/pages/pages.tif" --out-dir "$scratch/$host/pages-${format%% *}" \
            --format $format --pattern hatch.bmp --color 250,20,20 --settings "$scratch/settings" \
            >"$scratch/stdout" 2>"$scratch/stderr" ||
            fail "$host: the pages to ${format%% *}: status $?: $(grep '^zqhost: ' "$scratch/stderr")"
    done
done

# The sheet of patterns: the shipped ones and names that test the text (cut
# with "...", spaces and signs, an unreadable file), in the settings' colour
# and in white (swatches on black), from a copy of each plug-in.
for host in native windows; do
    library="$(dirname "$ZQ_NATIVE_ZQHOST")/libzq_mesh.so"
    [ "$host" = windows ] && library="$(dirname "$ZQHOST")/ZQ_MESH.dll"
    folder="$scratch/sheet_$host"
    mkdir -p "$folder/zq_mesh"
    cp "$library" "$folder/"
    for name in "${patterns[@]}"; do cp "$native_patterns/$name" "$folder/zq_mesh/"; done
    cp "$native_patterns/dots2.bmp" "$folder/zq_mesh/a_very_long_pattern_name_indeed.bmp"
    cp "$native_patterns/hatch.bmp" "$folder/zq_mesh/WWWWWWWWWWWWWW.bmp"
    cp "$native_patterns/mesh1.bmp" "$folder/zq_mesh/with space & (x).bmp"
    printf 'BM not a bitmap' >"$folder/zq_mesh/broken.bmp"
    program=("$ZQ_NATIVE_ZQHOST")
    [ "$host" = windows ] && program=(wine "$ZQHOST")
    for color in 200,100,50 255,255,255; do
        "${program[@]}" patterns --plugin "$folder/${library##*/}" --settings "$scratch/settings" --color "$color" \
            --sheet "$scratch/sheet_$host-$color.png" >"$scratch/stdout" 2>"$scratch/stderr" ||
            fail "$host: the sheet in $color: $(grep '^zqhost: ' "$scratch/stderr")"
    done
done
for color in 200,100,50 255,255,255; do
    same_pixels "$scratch/sheet_native-$color.png" "$scratch/sheet_windows-$color.png" "the sheets in $color"
done

# Every output of one host has its twin from the other.
compared=0
while IFS= read -r -d '' native_file; do
    windows_file="$scratch/windows/${native_file#"$scratch/native/"}"
    compared=$((compared + 1))
    if [ ! -f "$windows_file" ]; then
        fail "zqhost.exe wrote no $windows_file"
    elif ! cmp -s "$native_file" "$windows_file"; then
        case "$native_file" in
        *.png) same_pixels "$native_file" "$windows_file" "the PNG files" ;;
        *) fail "the files differ: $native_file $windows_file" ;;
        esac
    fi
done < <(find "$scratch/native" -type f -print0)
# Each pattern: 99 small pictures and 4 large ones, in 2 formats; each form
# in 4 formats; the kept files in each of their runs, the pages twice.
expected=$((${#patterns[@]} * 2 * (99 + 4) + ${#form_list[@]} * 4 + ${#kept_list[@]} * ${#kept_runs[@]} + 2))
windows_count=$(find "$scratch/windows" -type f | wc -l)
[ "$compared" -eq "$expected" ] && [ "$windows_count" -eq "$expected" ] ||
    fail "outputs: $compared from the native zqhost, $windows_count from zqhost.exe, $expected expected"
echo "cross_check: $compared pairs of outputs compared"

[ "$failures" -eq 0 ] || exit 1
exit 0

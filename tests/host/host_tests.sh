#!/usr/bin/env bash
# zqhost under Wine, or natively with ZQ_NATIVE set, its results checked against ImageMagick.
#
#   host_tests.sh CASE
#
# ctest runs one CASE per test inside scripts/with-wine. The environment names
# the programs: ZQHOST, ZQ_PLUGIN_DIR (folder of ZQ_MESH.dll), ZQ_STUB_PLUGIN,
# ZQ_SCRIPTED_PLUGIN, ZQ_WIC_DECODE, ZQ_OPTIONS_DRIVER, ZQ_OBJDUMP, ZQ_BUILD_DIR and
# ZQ_SCRATCH. Exit 0 when every check of the case held, 1 when one failed.
set -u

source "$(dirname "$0")/../zqhost_checks.sh"

case_name=$1
scratch="$ZQ_SCRATCH/$case_name"
rm -rf "$scratch"
mkdir -p "$scratch"

# Test patterns go beside the DLL under names no one else uses, and go again.
patterns_dir="$ZQ_PLUGIN_DIR/zq_mesh"
pattern_prefix="zqtest_$$_"
created_patterns=()
remove_patterns() { [ ${#created_patterns[@]} -eq 0 ] || rm -f "${created_patterns[@]}"; }
trap remove_patterns EXIT

zqhost_program=$ZQHOST

# The native zqhost (ZQ_NATIVE set) runs these cases too, but for the
# dialog's; what its messages and files are called differs here.
if [ -n "${ZQ_NATIVE:-}" ]; then
    native=1
    plugin_name=libzq_mesh.so
    sep=/
    # Each case's runs keep their temporary folders to themselves, and none
    # comes near the user's own settings; both beside the case's folder, so
    # that what a case finds in it is its own.
    rm -rf "$scratch.env"
    export TMPDIR="$scratch.env/tmp" HOME="$scratch.env/home"
    unset XDG_CONFIG_HOME
    mkdir -p "$TMPDIR"
else
    native=""
    plugin_name=ZQ_MESH.dll
    sep='\'
fi
expect_stderr() {
    grep -qF -- "$1" <<<"$err" || fail "$2: stderr lacks '$1'; it was: $err"
}
expect_stdout() {
    grep -qxF -- "$1" <<<"$out" || fail "$2: stdout lacks the line '$1'; it was: $out"
}
expect_no_file() {
    [ ! -e "$1" ] || fail "$2: $1 exists"
}
# stderr as a log holds it: its lines without Windows' carriage returns.
log_text() { tr -d '\r' <"$scratch/stderr"; }

# make_pattern NAME IMAGEMAGICK-ARGS...: writes a pattern with the 40-byte
# header the plug-in reads and sets $pattern to its file name.
make_pattern() {
    pattern="$pattern_prefix$1.bmp"
    shift
    mkdir -p "$patterns_dir"
    created_patterns+=("$patterns_dir/$pattern")
    "$MAGICK" "$@" "BMP3:$patterns_dir/$pattern" || fail "ImageMagick could not write $pattern"
}

# The standard test pattern: 5 x 3, ink where the blue byte is 0 (black at
# (0,0) and (2,1), yellow at (4,2)); pure blue at (1,2) is no ink.
make_mesh_pattern() {
    make_pattern "$1" -size 5x3 xc:white -fill black -draw 'point 0,0' -draw 'point 2,1' \
        -fill yellow -draw 'point 4,2' -fill blue -draw 'point 1,2' -type truecolor
}

# The error is one line: nothing but the progress bar before it.
expect_one_error_line() {
    local lines
    lines=$(grep -c '^zqhost: ' <<<"$err")
    [ "$lines" -eq 1 ] || fail "$1: $lines error lines, expected one: $err"
}

# No temporary file of zqhost's is left in the folder.
expect_no_temporary() {
    local left
    left=$(find "$1" -maxdepth 1 -name 'zqh*.tmp')
    [ -z "$left" ] || fail "$2: temporary files left: $left"
}

# pngcheck accepts the file (every chunk, CRC and the zlib stream).
expect_valid_png() {
    "$PNGCHECK" -v "$1" >"$scratch/pngcheck.log" 2>&1 || fail "$2: pngcheck refuses $1: $(tail -3 "$scratch/pngcheck.log")"
}

# Windows' own decoder (WIC), which zqhost does not use, reads the file as the
# expected picture.
expect_wic_pixels() {
    wine "$ZQ_WIC_DECODE" "$1" "$scratch/wic.ppm" 2>"$scratch/wic.log" ||
        fail "$3: WIC cannot decode $1: $(cat "$scratch/wic.log")"
    same_pixels "$scratch/wic.ppm" "$2" "$3 (decoded by WIC)"
}

# put_le FILE OFFSET BYTES VALUE: VALUE as a little-endian number of BYTES
# bytes at OFFSET of FILE.
put_le() {
    local text="" i
    for ((i = 0; i < $3; i++)); do text+=$(printf '\\x%02x' $((($4 >> (8 * i)) & 255))); done
    printf "$text" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# make_top_down BOTTOM_UP TOP_DOWN: the same picture with its rows stored top
# row first and a negative height, as ImageMagick does not write them.
make_top_down() {
    local offset width height bits stride row
    offset=$(od -An -tu4 -j10 -N4 "$1")
    width=$(od -An -td4 -j18 -N4 "$1")
    height=$(od -An -td4 -j22 -N4 "$1")
    bits=$(od -An -tu2 -j28 -N2 "$1")
    stride=$(((bits * width + 31) / 32 * 4))
    head -c "$offset" "$1" >"$2"
    put_le "$2" 22 4 $((-height))
    for ((row = height - 1; row >= 0; row--)); do
        dd if="$1" bs="$stride" skip=$((offset + row * stride)) count=1 iflag=skip_bytes status=none
    done >>"$2"
}

# zq_with_file_limit KIB ARGS...: zq with files limited to KIB KiB, as a full
# disk would stop them (the signal is ignored, so the write fails instead).
zq_with_file_limit() {
    local limit=$1
    shift
    (
        ulimit -f "$limit"
        trap '' XFSZ
        "${zqhost_launcher[@]}" "$zqhost_program" "$@" >"$scratch/stdout" 2>"$scratch/stderr"
    )
    status=$?
    err=$(tr '\r' '\n' <"$scratch/stderr")
}

# make_source FILE: 37 x 23 (odd sizes, so rows are not 4-byte multiples),
# colours changing along both axes so that flipped rows or columns show.
make_source() {
    "$MAGICK" -size 37x23 gradient:red-blue \( -size 23x37 gradient:lime-black -rotate 90 \) \
        -compose plus -composite -depth 8 "PNG24:$1" || fail "ImageMagick could not write $1"
}

# make_plugin_copy DIR: the plug-in copied into $scratch/DIR with an empty
# pattern folder of its own, so that what a case lists is what it put there;
# sets $plugin_copy and $copy_patterns.
make_plugin_copy() {
    plugin_copy="$scratch/$1/$plugin_name"
    copy_patterns="$scratch/$1/zq_mesh"
    mkdir -p "$copy_patterns"
    cp "$ZQ_PLUGIN_DIR/$plugin_name" "$plugin_copy"
}

# The temporary folder, where a run keeps its own settings folder (zqhost-*)
# while --pattern or --color is in effect: the Wine prefix's, or natively
# $TMPDIR, which is a folder of the case's own (see above).
run_temp_dir() {
    if [ -n "$native" ]; then
        echo "$TMPDIR"
    else
        winepath -u "$(wine cmd /c 'echo %TEMP%' | tr -d '\r')"
    fi
}
run_folders() { ls -d "$temp_dir"/zqhost-* 2>/dev/null | sort; }

# interrupt_batch OUT_DIR SIGNAL JOBS OPTIONS...: runs apply -j JOBS over
# $scratch/many/*.png into OUT_DIR, which holds an old file under each
# output's name, and sends SIGNAL (INT: Ctrl+C) once JOBS files are at work
# (each with its temporary file): to the launcher and what it started, the
# Windows process being the launcher itself (under scripts/with-wine, whose
# `wine` runs each program with the loader of its bitness) or a process it
# started (the 32-bit loader handing on a 64-bit program), such a launcher
# neither passing the signal on nor minding it; natively zqhost itself. Checks that the run ends at once
# with status 130, no summary and no temporary file, and that each output is
# the old file or, for a file finished before the signal, a whole picture.
interrupt_batch() {
    local out_dir=$1 signal=$2 jobs=$3 input
    shift 3
    mkdir -p "$out_dir"
    for input in "$scratch"/many/*.png; do echo "old" >"$out_dir/${input##*/}"; done
    # A subshell that becomes zqhost: a plain command put in the background
    # would start with SIGINT ignored, as a script's background jobs do.
    (exec "${zqhost_launcher[@]}" "$ZQHOST" apply "$scratch/many/*.png" --out-dir "$out_dir" --progress -j "$jobs" "$@" \
        >"$scratch/stdout" 2>"$scratch/stderr") &
    local launcher=$!
    for _ in $(seq 1 600); do
        [ "$(find "$out_dir" -maxdepth 1 -name 'zqh*.tmp' | wc -l)" -ge "$jobs" ] && break
        sleep 0.05
    done
    # Not looked for by its command line, which Wine's processes do not
    # always let be read while they run.
    local targets=("$launcher" $(pgrep -P "$launcher"))
    kill "-$signal" "${targets[@]}"
    for _ in $(seq 1 300); do kill -0 "$launcher" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$launcher" 2>/dev/null; then
        fail "zqhost did not end after Ctrl+C"
        kill -KILL "${targets[@]}"
    fi
    wait "$launcher"
    status=$?
    err=$(tr '\r' '\n' <"$scratch/stderr")
    expect_status 130 "interrupted batch -j $jobs $*"
    expect_stderr "zqhost: interrupted." "interrupted batch -j $jobs $*"
    grep -qF "written," <<<"$err" && fail "an interrupted batch printed its summary: $err"
    expect_no_temporary "$out_dir" "interrupted batch -j $jobs $*"
    local old=0 output
    for output in "$out_dir"/*.png; do
        if [ "$(head -c 4 "$output")" = old ]; then
            old=$((old + 1))
        else
            "$IDENTIFY" -regard-warnings "$output" >/dev/null 2>&1 || fail "interrupted batch -j $jobs: $output is neither old nor whole"
        fi
    done
    [ "$old" -gt 0 ] || fail "interrupted batch -j $jobs: the batch had finished before the signal"
}

# The picture of an unreadable input, for batches with a failure in them.
make_unreadable() { echo "not an image" >"$1"; }

# foreign_settings FILE NAME: a 272-byte settings record of another origin:
# colour (10, 20, 30), a reserved word 0xDEADBEEF, the pattern NAME and its
# NUL, the rest 0xAB, bytes the commands must carry along.
foreign_settings() {
    {
        printf '\x0a\0\0\0\x14\0\0\0\x1e\0\0\0\xef\xbe\xad\xde'
        printf '%s\0' "$2"
        head -c $((272 - 16 - ${#2} - 1)) /dev/zero | tr '\0' '\253'
    } >"$1"
}

case "$case_name" in

apply_png)
    # As a user runs it from a Linux shell: relative paths with forward slashes.
    cd "$ZQ_BUILD_DIR" || exit 1
    zqhost_program=bin/${ZQHOST##*/}
    rel=${scratch#"$ZQ_BUILD_DIR"/}
    make_mesh_pattern mesh
    make_source "$rel/in.png"
    zq config --settings "$rel/settings" --pattern "$pattern" --color 200,100,50
    expect_status 0 "config"
    zq apply "$rel/in.png" "$rel/out.png" --settings "$rel/settings" --progress
    expect_status 0 "apply"
    expect_stderr "] 100%" "apply"
    expected_image "$rel/in.png" "$patterns_dir/$pattern" 200,100,50 "$rel/expected.png"
    same_pixels "$rel/out.png" "$rel/expected.png" "PNG through the filter"
    ;;

apply_input_formats)
    # Every input gives the filter's picture with its own alpha and depth
    # kept (PNG holds both).
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern" --color 10,220,90
    expect_status 0 "config"
    make_source "$scratch/source.png"
    inputs=(
        "PNG8:palette.png"          # 1: 8-bit palette
        "PNG32:rgba.png"            # 2: with an alpha ramp (see below)
        "PNG48:rgb16.png"           # 3: 16 bits per channel
        "PNG:gray.png"              # 4: 8-bit grey
        "TIFF:lzw.tif"              # 5: LZW-compressed
        "BMP3:bottom_up.bmp"        # 6: 24 bits, 40-byte header, rows bottom-up
        "BMP:v5.bmp"                # 7: V5 header
        "BMP3:rle8.bmp"             # 8: 8-bit palette, RLE compressed
        "JPEG:photo.jpg"            # 9: decoded alike by both sides
    )
    for input in "${inputs[@]}"; do
        file=${input#*:}
        options=()
        case "$file" in
        rgba.png) options=(-alpha set -channel A -fx 'i/w' +channel) ;;
        gray.png) options=(-colorspace gray) ;;
        lzw.tif) options=(-compress lzw) ;;
        rle8.bmp) options=(-type palette -compress rle) ;;
        photo.jpg) options=(-quality 95) ;;
        esac
        "$MAGICK" "$scratch/source.png" "${options[@]}" "${input%%:*}:$scratch/$file" ||
            fail "ImageMagick: $input"
        zq apply "$scratch/$file" "$scratch/$file.out.png" --settings "$scratch/settings"
        expect_status 0 "apply $file"
        expected_image "$scratch/$file" "$patterns_dir/$pattern" 10,220,90 "$scratch/$file.expected.png"
        same_pixels "$scratch/$file.out.png" "$scratch/$file.expected.png" "$file"
    done
    ;;

apply_output_formats)
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern" --color 255,0,128
    make_source "$scratch/source.png"
    "$MAGICK" "$scratch/source.png" "BMP3:$scratch/in.bmp"
    expected_image "$scratch/in.bmp" "$patterns_dir/$pattern" 255,0,128 "$scratch/expected.png"
    # BMP in and out, and TIFF (the extension's letter case does not count).
    for output in out.bmp out.TIFF; do
        zq apply "$scratch/in.bmp" "$scratch/$output" --settings "$scratch/settings"
        expect_status 0 "apply to $output"
        same_pixels "$scratch/$output" "$scratch/expected.png" "$output"
    done
    "$IDENTIFY" -format '%m' "$scratch/out.bmp" | grep -qx 'BMP3\?' || fail "out.bmp is no BMP file"
    "$IDENTIFY" -format '%m' "$scratch/out.TIFF" | grep -qx TIFF || fail "out.TIFF is no TIFF file"
    # A picture of many bands (encoded side by side, joined by restart
    # markers), in each subsampling: a file the strict checkers take, which
    # libjpeg-turbo and ImageMagick decode alike, at 4:4:4 near the filter's
    # picture.
    "$MAGICK" -size 999x1501 -seed 4 plasma:fractal -attenuate 0.2 +noise Gaussian "BMP3:$scratch/tall.bmp"
    expected_image "$scratch/tall.bmp" "$patterns_dir/$pattern" 255,0,128 "$scratch/tall_expected.png"
    for subsampling in 444 422 420; do
        output="$scratch/tall$subsampling.jpg"
        zq apply "$scratch/tall.bmp" "$output" --settings "$scratch/settings" --subsampling "$subsampling"
        expect_status 0 "the tall picture at $subsampling"
        jpeginfo -c "$output" | grep -q ' OK' || fail "jpeginfo refuses $output: $(jpeginfo -c "$output")"
        djpeg -strict "$output" >"$scratch/tall.ppm" || fail "djpeg -strict refuses $output"
        [ "$(LC_ALL=C grep -c -a $'\xff\xd0' "$output" || true)" -ge 1 ] || fail "$output has no restart marker"
        same_pixels "$scratch/tall.ppm" "$output" "djpeg and ImageMagick on $output"
        # Halved chroma blurs the one-pixel mesh's colour, as it should.
        [ "$subsampling" != 444 ] || similar_pixels "$output" "$scratch/tall_expected.png" "$output"
    done
    # JPEG is lossy: an all-ink pattern gives one flat colour, which survives it.
    make_pattern ink -size 2x2 xc:black -type truecolor
    zq config --settings "$scratch/ink" --pattern "$pattern" --color 40,160,220
    for output in out.jpg out.jpeg; do
        zq apply "$scratch/in.bmp" "$scratch/$output" --settings "$scratch/ink"
        expect_status 0 "apply to $output"
        "$IDENTIFY" -format '%m' "$scratch/$output" | grep -qx JPEG || fail "$output is no JPEG file"
        "$MAGICK" -size 37x23 "xc:rgb(40,160,220)" "$scratch/flat.png"
        same_pixels "$scratch/$output" "$scratch/flat.png" "$output" 2%
    done
    ;;

apply_large)
    # 4000 x 1500: the BMP file (18 MB) is more than one mapped view of it,
    # read bottom-up and top-down, and a PNG with alpha, which libpng
    # converts as it reads.
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern" --color 0,255,255
    "$MAGICK" -size 1500x4000 gradient:red-blue -rotate 90 \( -size 4000x1500 gradient:lime-black \) \
        -compose plus -composite -depth 8 "PNG24:$scratch/source.png"
    "$MAGICK" "$scratch/source.png" "BMP3:$scratch/in.bmp"
    make_top_down "$scratch/in.bmp" "$scratch/top_down.bmp"
    "$MAGICK" "$scratch/source.png" -alpha set -channel A -evaluate set 50% +channel "PNG32:$scratch/in.png"
    expected_image "$scratch/source.png" "$patterns_dir/$pattern" 0,255,255 "$scratch/expected.png"
    # The alpha comes through into a 32-bit BMP.
    expected_image "$scratch/in.png" "$patterns_dir/$pattern" 0,255,255 "$scratch/expected_alpha.png"
    for row in "in.bmp out.png expected" "top_down.bmp out.bmp expected" "in.png out.bmp expected_alpha" \
        "in.bmp out.tif expected"; do
        read -r input output expected <<<"$row"
        zq apply "$scratch/$input" "$scratch/$output" --settings "$scratch/settings"
        expect_status 0 "apply $row"
        same_pixels "$scratch/$output" "$scratch/$expected.png" "$row"
    done
    ;;

apply_tall)
    # 7 x 140007: taller than the bands of rows zqhost.exe runs the plug-in's
    # FilterProc in (65535 rows for the 3-row pattern), and natively one run
    # of the library's own interface. The image is a 7 x 21 picture stacked
    # 6667 times (ImageMagick takes no picture that tall), so the output's
    # rows are ImageMagick's result for the small picture stacked alike; the
    # bar shows every share once, in order, up to its end.
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern" --color 200,40,0
    "$MAGICK" -size 21x7 gradient:red-blue -rotate 90 -depth 8 -type truecolor "BMP3:$scratch/small.bmp"
    expected_image "$scratch/small.bmp" "$patterns_dir/$pattern" 200,40,0 "$scratch/expected_small.png"
    "$MAGICK" "$scratch/expected_small.png" -type truecolor "BMP3:$scratch/expected_small.bmp"
    # stack_bmp IN COUNT OUT: IN's rows COUNT times over (a bottom-up BMP of a
    # height that is a whole number of IN's repeats IN's stored rows alike);
    # with OUT "-" its rows alone on stdout.
    stack_bmp() {
        perl -e 'local $/; open my $f, "<", $ARGV[0] or die; binmode $f; my $d = <$f>;
            my $at = unpack("V", substr($d, 10, 4)); my $rows = substr($d, $at) x $ARGV[1];
            binmode STDOUT; if ($ARGV[2] eq "-") { print $rows; exit }
            my $head = substr($d, 0, $at); substr($head, 22, 4) = pack("V", unpack("V", substr($d, 22, 4)) * $ARGV[1]);
            substr($head, 2, 4) = pack("V", $at + length $rows); print $head . $rows' "$1" "$2" "$3"
    }
    stack_bmp "$scratch/small.bmp" 6667 tall >"$scratch/tall.bmp"
    stack_bmp "$scratch/expected_small.bmp" 6667 - >"$scratch/expected_rows"
    [ "$(od -An -td4 -j22 -N4 "$scratch/tall.bmp" | tr -d ' ')" = 140007 ] || fail "tall.bmp is not 140007 rows high"
    zq apply "$scratch/tall.bmp" "$scratch/out.bmp" --settings "$scratch/settings" --progress
    expect_status 0 "apply"
    out_rows_at=$(od -An -tu4 -j10 -N4 "$scratch/out.bmp" | tr -d ' ')
    tail -c +$((out_rows_at + 1)) "$scratch/out.bmp" | cmp -s - "$scratch/expected_rows" ||
        fail "the tall image's rows are not the small one's result stacked"
    percentages=$(grep -o '\] *[0-9]*%' <<<"$err" | tr -dc '0-9\n' | tr '\n' ' ')
    [ "$percentages" = "$(seq 0 100 | tr '\n' ' ')" ] || fail "the tall image's bar showed: $percentages"
    ;;

apply_resolution)
    # The input's resolution is carried to the output, through every reader
    # and writer; a file without one gives an output without one.
    make_pattern clear -size 2x2 xc:white -type truecolor
    zq config --settings "$scratch/settings" --pattern "$pattern"
    make_source "$scratch/source.png"
    "$MAGICK" "$scratch/source.png" -units PixelsPerInch -density 300x200 "BMP3:$scratch/in.bmp"
    "$MAGICK" "$scratch/source.png" -units PixelsPerInch -density 150 "PNG24:$scratch/in.png"
    "$MAGICK" "$scratch/source.png" -units PixelsPerInch -density 0 "BMP3:$scratch/none.bmp"
    put_le "$scratch/none.bmp" 38 8 0
    for row in "in.bmp out.png 300x200" "in.bmp out.bmp 300x200" "in.bmp out.tif 300x200" \
        "in.png out.bmp 150x150" "in.png out.png 150x150" "none.bmp none.png 0x0" "none.bmp none.tif 0x0"; do
        read -r input output density <<<"$row"
        zq apply "$scratch/$input" "$scratch/$output" --settings "$scratch/settings"
        expect_status 0 "$input to $output"
        written=$("$IDENTIFY" -units PixelsPerInch -format '%[fx:round(resolution.x)]x%[fx:round(resolution.y)]' \
            "$scratch/$output")
        [ "$written" = "$density" ] || fail "$input to $output: resolution $written, expected $density"
    done
    ;;

apply_orientation)
    # The pattern lies on the picture as it is shown: the orientation is
    # applied to the pixels first (each of the seven that turn or mirror) and
    # the output's tag says 1; --keep-orientation lays it on the stored pixels
    # and keeps the tag.
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern" --color 200,30,90
    make_source "$scratch/source.png"
    names=(Undefined TopLeft TopRight BottomRight BottomLeft LeftTop RightTop RightBottom LeftBottom)
    for orientation in 2 3 4 5 6 7 8; do
        in="$scratch/o$orientation.tif"
        "$MAGICK" "$scratch/source.png" -depth 8 -orient "${names[$orientation]}" "TIFF:$in" ||
            fail "ImageMagick: orientation $orientation"
        "$MAGICK" "$in" -auto-orient "$scratch/upright.png"
        expected_image "$scratch/upright.png" "$patterns_dir/$pattern" 200,30,90 "$scratch/expected.png"
        zq apply "$in" "$scratch/turned.tif" --settings "$scratch/settings"
        expect_status 0 "orientation $orientation"
        same_pixels "$scratch/turned.tif" "$scratch/expected.png" "orientation $orientation applied"
        [ "$("$IDENTIFY" -format '%[orientation]' "$scratch/turned.tif")" = TopLeft ] ||
            fail "orientation $orientation: the output's tag is not 1"
        expected_image "$in" "$patterns_dir/$pattern" 200,30,90 "$scratch/expected_stored.png"
        zq apply "$in" "$scratch/kept.tif" --settings "$scratch/settings" --keep-orientation
        expect_status 0 "orientation $orientation kept"
        "$MAGICK" "$scratch/kept.tif" -orient TopLeft "$scratch/kept_stored.png"
        same_pixels "$scratch/kept_stored.png" "$scratch/expected_stored.png" "orientation $orientation kept"
        [ "$("$IDENTIFY" -format '%[orientation]' "$scratch/kept.tif")" = "${names[$orientation]}" ] ||
            fail "orientation $orientation: --keep-orientation changed the tag"
    done
    ;;

apply_what_comes_through)
    # One table of inputs (PNG, JPEG, TIFF, BMP, each with what its format
    # holds) by outputs (every format): what the output's format holds comes
    # through, as exiftool and ImageMagick read it: alpha, 16 bits, the ICC
    # profile's bytes, the EXIF tags, the XMP packet, the comment; the rest is
    # told in one line. Painted pixels are the fill, the others the input's.
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern" --color 200,40,0
    icc=/usr/share/color/icc/ghostscript/default_rgb.icc
    [ -f "$icc" ] || { fail "no ICC profile at $icc"; return; }
    "$MAGICK" -size 37x23 gradient:red-blue \( -size 23x37 gradient:lime-black -rotate 90 \) -compose plus \
        -composite \( -size 23x37 gradient:white-gray20 -rotate 90 \) -compose CopyOpacity -composite \
        -depth 16 "$scratch/rgba16.miff"
    "$MAGICK" "$scratch/rgba16.miff" -profile "$icc" "PNG64:$scratch/in.png"
    "$MAGICK" "$scratch/rgba16.miff" -alpha off -depth 8 -profile "$icc" -quality 92 -sampling-factor 1x1 \
        "JPEG:$scratch/in.jpg"
    "$MAGICK" "$scratch/rgba16.miff" -profile "$icc" -compress lzw "TIFF:$scratch/in.tif"
    "$MAGICK" "$scratch/rgba16.miff" -depth 8 "BMP:$scratch/in.bmp"
    # The same metadata into each (BMP holds none); the PNG's and TIFF's
    # comments are their own kinds of text.
    for input in in.png in.jpg in.tif; do
        exiftool -q -q -overwrite_original -Make=ZQCam -Model="Z 1" -DateTimeOriginal="2024:05:06 07:08:09" \
            -GPSLatitude=48.1 -GPSLatitudeRef=N -GPSLongitude=11.5 -GPSLongitudeRef=E -Copyright="(c) The tests" \
            -XMP-dc:Title="through" "$scratch/$input" || fail "exiftool could not tag $input"
    done
    exiftool -q -q -overwrite_original -Comment="a comment" "$scratch/in.jpg"
    exiftool -q -q -overwrite_original -PNG:Comment="a comment" "$scratch/in.png"
    exiftool -q -q -overwrite_original -ImageDescription="a comment" "$scratch/in.tif"
    tags=(-Make -Model -DateTimeOriginal -GPSLatitude -GPSLongitude -Copyright)
    comment_of() { exiftool -s -s -s -Comment -ImageDescription "$1" | head -n 1; }
    for input in in.png in.jpg in.tif in.bmp; do
        in="$scratch/$input"
        in_alpha=$("$IDENTIFY" -format '%A' "$in")
        expected_image "$in" "$patterns_dir/$pattern" 200,40,0 "$scratch/expected.png"
        "$MAGICK" "$scratch/expected.png" -background white -alpha remove -alpha off "$scratch/expected_flat.png"
        for output in out.png out.jpg out.tif out.bmp; do
            written="$scratch/${input##*.}-$output"
            what="$input to $output"
            zq apply "$in" "$written" --settings "$scratch/settings"
            expect_status 0 "$what"
            case "$output" in
            out.jpg) similar_pixels "$written" "$scratch/expected_flat.png" "$what" ;;
            *) if [ "$output" = out.bmp ] && [ "$input" != in.bmp ]; then
                   # 8 bits in a BMP: the expected picture at 8, within the
                   # one level ImageMagick's own rounding of alpha can differ.
                   "$MAGICK" "$scratch/expected.png" -depth 8 "$scratch/expected8.png"
                   same_pixels "$written" "$scratch/expected8.png" "$what" 0.5%
               else
                   same_pixels "$written" "$scratch/expected.png" "$what"
               fi ;;
            esac
            # Alpha where both have it; 16 bits where both hold them.
            out_alpha=$("$IDENTIFY" -format '%A' "$written")
            if [ "$output" = out.jpg ]; then
                [ "$in_alpha" = False ] || [ "$in_alpha" = Undefined ] || expect_stderr "alpha (flattened onto white)" "$what"
            elif [ "$in_alpha" = True ] || [ "$in_alpha" = Blend ]; then
                [ "$out_alpha" = True ] || [ "$out_alpha" = Blend ] || fail "$what: the alpha is gone ($out_alpha)"
            fi
            in_depth=$("$IDENTIFY" -format '%z' "$in")
            out_depth=$("$IDENTIFY" -format '%z' "$written")
            case "$output" in
            out.png | out.tif) [ "$out_depth" = "$in_depth" ] || fail "$what: depth $out_depth, not $in_depth" ;;
            esac
            [ "$input" = in.bmp ] && continue
            # The metadata, where the output's format holds it.
            if [ "$output" = out.bmp ]; then
                expect_stderr "BMP holds no" "$what"
                continue
            fi
            [ "$(exiftool -b -ICC_Profile "$written" | md5sum)" = "$(exiftool -b -ICC_Profile "$in" | md5sum)" ] ||
                fail "$what: the ICC profile differs"
            [ "$(exiftool -s -s -s "${tags[@]}" "$written")" = "$(exiftool -s -s -s "${tags[@]}" "$in")" ] ||
                fail "$what: EXIF differs: $(exiftool -s -s -s "${tags[@]}" "$written" | tr '\n' '|')"
            # A TIFF always states its orientation; the upright one where the
            # input stated none.
            orientation=$(exiftool -s -s -s -n -Orientation "$in")
            [ -n "$orientation" ] || [ "$output" != out.tif ] || orientation=1
            [ "$(exiftool -s -s -s -n -Orientation "$written")" = "$orientation" ] ||
                fail "$what: the orientation tag is '$(exiftool -s -s -s -n -Orientation "$written")'"
            [ "$(exiftool -b -XMP "$written" | md5sum)" = "$(exiftool -b -XMP "$in" | md5sum)" ] ||
                fail "$what: the XMP packet differs"
            [ "$(comment_of "$written")" = "a comment" ] || fail "$what: the comment is '$(comment_of "$written")'"
        done
    done
    # 16-bit pixels the filter did not paint keep their exact samples.
    "$MAGICK" -size 37x23 tile:"$patterns_dir/$pattern" -channel B -separate +channel -threshold 0 \
        "$scratch/unpainted.png"
    for image in in.png png-out.png; do
        "$MAGICK" "$scratch/$image" "$scratch/unpainted.png" -alpha off -compose Multiply -composite -depth 16 \
            "rgb:$scratch/$image.kept"
    done
    cmp -s "$scratch/in.png.kept" "$scratch/png-out.png.kept" || fail "16-bit unpainted pixels changed"
    ;;

apply_in_place)
    # The output replaces its file only when complete, so IN may be OUT (the
    # BMP reader lets go of its mapping first), and nothing but the image is
    # left in its folder.
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern" --color 1,2,3
    mkdir -p "$scratch/images"
    make_source "$scratch/images/picture.png"
    "$MAGICK" "$scratch/images/picture.png" "BMP3:$scratch/images/picture.bmp"
    expected_image "$scratch/images/picture.png" "$patterns_dir/$pattern" 1,2,3 "$scratch/expected.png"
    for picture in picture.png picture.bmp; do
        zq apply "$scratch/images/$picture" "$scratch/images/$picture" --settings "$scratch/settings"
        expect_status 0 "apply $picture in place"
        same_pixels "$scratch/images/$picture" "$scratch/expected.png" "$picture in place"
    done
    left=$(ls "$scratch/images" | tr '\n' ' ')
    [ "$left" = "picture.bmp picture.png " ] || fail "files left in the image folder: $left"
    ;;

apply_progress)
    # 12 rows: the plug-in reports 0, 41 and 83 before rows 0, 5 and 10, then
    # its end; the bar (--progress: stderr is a file here) is drawn once per
    # new percentage and finished at the end.
    make_pattern clear -size 2x2 xc:white -type truecolor
    zq config --settings "$scratch/settings" --pattern "$pattern"
    "$MAGICK" -size 9x12 gradient:white-navy -depth 8 "PNG24:$scratch/in.png"
    zq apply "$scratch/in.png" "$scratch/out.png" --settings "$scratch/settings" --progress
    expect_status 0 "apply"
    percentages=$(grep -o '\] *[0-9]*%' <<<"$err" | tr -dc '0-9%\n' | tr '\n' ' ')
    [ "$percentages" = "0% 41% 83% 100% " ] || fail "progress bar showed: $percentages"
    [ "$(tail -c 1 "$scratch/stderr" | od -An -c | tr -d ' ')" = '\n' ] ||
        fail "the progress bar is not finished with a line break"
    same_pixels "$scratch/out.png" "$scratch/in.png" "image without ink"
    # 1000 rows: every percentage comes twice (rows 0 and 5 both give 0), and
    # is drawn once.
    "$MAGICK" -size 3x1000 xc:gray "PNG24:$scratch/tall.png"
    zq apply "$scratch/tall.png" "$scratch/tall_out.png" --settings "$scratch/settings" --progress
    expect_status 0 "apply tall"
    percentages=$(grep -o '\] *[0-9]*%' <<<"$err" | tr -dc '0-9\n' | tr '\n' ' ')
    [ "$percentages" = "$(seq 0 100 | tr '\n' ' ')" ] || fail "tall image's bar showed: $percentages"
    # Into a file stderr gets one line per finished file and no bar; with -q
    # nothing at all for a file written.
    zq apply "$scratch/tall.png" "$scratch/tall_log.png" --settings "$scratch/settings"
    expect_status 0 "apply into a log"
    [ "$(log_text)" = "[1/1] $scratch/tall.png -> $scratch/tall_log.png" ] ||
        fail "apply into a log wrote: $(od -c "$scratch/stderr" | head -5)"
    zq apply "$scratch/tall.png" "$scratch/tall_quiet.png" --settings "$scratch/settings" -q
    expect_status 0 "apply -q"
    [ ! -s "$scratch/stderr" ] || fail "apply -q wrote: $err"
    same_pixels "$scratch/tall_quiet.png" "$scratch/tall.png" "apply -q"
    # On a terminal (a pseudo-terminal of script's) the bar comes by itself.
    script -qec "${zqhost_launcher[*]} '$zqhost_program' apply '$scratch/tall.png' '$scratch/tall_tty.png' --settings '$scratch/settings'" \
        /dev/null >"$scratch/terminal" 2>&1
    status=$?
    expect_status 0 "apply on a terminal"
    # Wine's console puts escape sequences of its own between the characters,
    # and in place of some spaces.
    frames=$(sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$scratch/terminal" | tr '\r' '\n' | tr -d ' ')
    grep -qF "]100%" <<<"$frames" || fail "no progress bar on a terminal: $frames"
    grep -qF "[1/1]" <<<"$frames" && fail "a log line on a terminal: $frames"
    ;;

apply_stream_sizes)
    # Rows stream from the BMP reader through the plug-in into the writers.
    # Each size (odd rows, one row, one band, many bands) and thread count
    # gives the filter's picture as ImageMagick and WIC decode it, and a PNG
    # that pngcheck accepts.
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern" --color 200,100,50
    sizes=(
        1x1       # 1: one pixel
        2x3       # 2: rows of 6 bytes, 8 in the BMP file
        3x1       # 3: one row
        4x5       # 4: rows a multiple of 4 bytes
        5x4       # 5: width not a multiple of 4
        37x23     # 6: odd both ways
        1000x90   # 7: fewer rows than one PNG band (about 350 rows at this width)
        1000x2000 # 8: many bands
    )
    for size in "${sizes[@]}"; do
        in="$scratch/$size.bmp"
        expected="$scratch/$size.expected.png"
        "$MAGICK" -size "$size" gradient:red-blue -attenuate 0.5 +noise Uniform -depth 8 "BMP3:$in" ||
            fail "ImageMagick: $size"
        expected_image "$in" "$patterns_dir/$pattern" 200,100,50 "$expected"
        for row in "threads1.png --threads 1" "threads4.png --threads 4" "out.bmp"; do
            read -r output options <<<"$row"
            written="$scratch/$size.$output"
            # shellcheck disable=SC2086 # the options are words
            zq apply "$in" "$written" --settings "$scratch/settings" $options
            expect_status 0 "$size to $output"
            same_pixels "$written" "$expected" "$size to $output"
            [ -z "$native" ] && expect_wic_pixels "$written" "$expected" "$size to $output"
            [ "${output##*.}" = png ] && expect_valid_png "$written" "$size to $output"
        done
    done
    ;;

apply_bmp_forms)
    # BMP files are read by the host itself, rows from the mapping of the
    # file: every form gives the picture ImageMagick sees in it.
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern" --color 250,10,130
    make_source "$scratch/source.png"
    forms=(
        "BMP3:bottom_up.bmp"  # 1: 24 bits, rows bottom-up
        "top_down.bmp"        # 2: the same rows stored top-down (made below)
        "BMP3:rgb32.bmp"      # 3: 32 bits, no masks; the alpha byte is dropped
        "BMP:bitfields32.bmp" # 4: 32 bits with masks, V5 header: alpha kept
        "BMP3:palette8.bmp"   # 5: 8-bit palette, not compressed
        "BMP3:palette4.bmp"   # 6: 4-bit palette
        "BMP3:bilevel.bmp"    # 7: 1 bit
        "BMP:rgb565.bmp"      # 8: 16 bits with masks
    )
    for form in "${forms[@]}"; do
        file=${form#*:}
        options=()
        case "$file" in
        top_down.bmp)
            make_top_down "$scratch/bottom_up.bmp" "$scratch/top_down.bmp"
            [ "$(od -An -td4 -j22 -N4 "$scratch/top_down.bmp" | tr -d ' ')" = -23 ] ||
                fail "top_down.bmp does not have a negative height"
            ;;
        rgb32.bmp) options=(-alpha set -channel A -evaluate set 60% +channel -define bmp3:alpha=true) ;;
        bitfields32.bmp) options=(-alpha set -channel A -evaluate set 60% +channel) ;;
        palette8.bmp) options=(-colors 200 -type palette -compress none) ;;
        palette4.bmp) options=(-colors 12 -type palette -compress none) ;;
        bilevel.bmp) options=(-type bilevel) ;;
        rgb565.bmp) options=(-define bmp:subtype=RGB565) ;;
        esac
        if [ "$file" != top_down.bmp ]; then
            "$MAGICK" "$scratch/source.png" "${options[@]}" "${form%%:*}:$scratch/$file" || fail "ImageMagick: $form"
        fi
        zq apply "$scratch/$file" "$scratch/$file.out.png" --settings "$scratch/settings"
        expect_status 0 "apply $file"
        # The top-down file holds the bottom-up one's picture.
        reference="$scratch/$file"
        [ "$file" = top_down.bmp ] && reference="$scratch/bottom_up.bmp"
        # Without masks the fourth byte is no alpha, whatever ImageMagick takes it for.
        drop=""
        [ "$file" = rgb32.bmp ] && drop=drop-alpha
        expected_image "$reference" "$patterns_dir/$pattern" 250,10,130 "$scratch/$file.expected.png" $drop
        same_pixels "$scratch/$file.out.png" "$scratch/$file.expected.png" "$file"
    done
    # The depths really are those the rows name.
    for row in "rgb32 32 0" "bitfields32 32 3" "palette8 8 0" "palette4 4 0" "bilevel 1 0" "rgb565 16 3"; do
        read -r name bits compression <<<"$row"
        [ "$(od -An -tu2 -j28 -N2 "$scratch/$name.bmp" | tr -d ' ')" = "$bits" ] &&
            [ "$(od -An -tu4 -j30 -N4 "$scratch/$name.bmp" | tr -d ' ')" = "$compression" ] ||
            fail "$name.bmp is not $bits bits with compression $compression"
    done
    ;;

errors_input_streams)
    # Input that ends early or whose headers do not hold: status 3 with one
    # line naming the file and why, and no output (or temporary file) made.
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern"
    make_source "$scratch/source.png"
    mkdir -p "$scratch/out"
    "$MAGICK" "$scratch/source.png" "BMP3:$scratch/good.bmp"
    "$MAGICK" "$scratch/source.png" -type palette -compress rle "BMP3:$scratch/good_rle.bmp"
    "$MAGICK" "$scratch/source.png" "PNG24:$scratch/good.png"
    # name, made from, how (a length to cut to, or offset size value to put), what stderr names
    damaged=(
        "cut_rows.bmp good.bmp cut:1500 cut short"       # 1: half the rows missing
        "cut_rle.bmp good_rle.bmp cut:-40 cut short"     # 2: the RLE data ends early
        "cut.png good.png cut:-200 cut short"            # 3: a PNG cut short
        "wide.bmp good.bmp 18:4:1000000 cut short"       # 4: a width far beyond the file's rows
        "tall.bmp good.bmp 22:4:-2147483647 cut short"   # 5: top-down, far too many rows
        "zero_height.bmp good.bmp 22:4:0 height"         # 6
        "bits.bmp good.bmp 28:2:7 bits per pixel"        # 7
        "jpeg.bmp good.bmp 30:4:4 compression 4"         # 8: JPEG inside
        "header.bmp good.bmp 14:4:20 info header"        # 9: no such header size
        "offset.bmp good.bmp 10:4:4000000000 cut short"  # 10: the rows begin past the end
        "planes.bmp good.bmp 26:2:3 plane"               # 11
    )
    # The readers of JPEG and TIFF check a file to its end.
    "$MAGICK" "$scratch/source.png" -quality 90 "JPEG:$scratch/good.jpg"
    "$MAGICK" "$scratch/source.png" -compress lzw "TIFF:$scratch/good.tif"
    damaged+=("cut.jpg good.jpg cut:-300 cut short" "cut.tif good.tif cut:-100 cut short")
    for row in "${damaged[@]}"; do
        read -r name source how reason <<<"$row"
        cp "$scratch/$source" "$scratch/$name"
        case "$how" in
        cut:*) truncate -s "${how#cut:}" "$scratch/$name" ;;  # -N cuts N bytes off the end
        *) IFS=: read -r offset bytes value <<<"$how" && put_le "$scratch/$name" "$offset" "$bytes" "$value" ;;
        esac
        zq apply "$scratch/$name" "$scratch/out/out.png" --settings "$scratch/settings"
        expect_status 3 "$name"
        expect_stderr "cannot read the input image '$scratch/$name': " "$name"
        expect_stderr "$reason" "$name"
        expect_one_error_line "$name"
    done
    expect_no_file "$scratch/out/out.png" "damaged inputs"
    expect_no_temporary "$scratch/out" "damaged inputs"
    ;;

errors_hostile_inputs)
    # One table of hostile files, each with what must happen to it: headers
    # that claim far more than the file's bytes hold are refused at once
    # (status 3, one line that says so, nothing written), and so is a tile
    # taller than the picture whose data holds a tile of the picture's height.
    # Through a pipe, where no size tells what the file holds, a JPEG's claim
    # is weighed against the bytes the stream held, in the same words; a
    # PNG's is believed until the rows run out: the run then ends at once,
    # before the bar reaches its end. Each run has a generous time (a hang
    # check) and an address space that a run holding what a header claims
    # would pass (a gibibyte above what the host needs to start); a JPEG's run
    # has a file size limit too, so that one writing the claimed picture row
    # by row cannot fill the disk (the BMP output of a PNG's claim is sized
    # whole before its first row, without writing it).
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern"
    make_source "$scratch/small.png"
    "$MAGICK" "$scratch/small.png" -quality 90 "JPEG:$scratch/small.jpg"
    "$MAGICK" "$scratch/small.png" -interlace JPEG "JPEG:$scratch/progressive.jpg"
    "$MAGICK" "$scratch/small.png" -compress none "TIFF:$scratch/small.tif"
    "$MAGICK" "$scratch/small.png" -compress lzw -define tiff:tile-geometry=16x16 "TIFF:$scratch/tiled.tif"
    "$MAGICK" "$scratch/small.png" -colors 16 -type palette -compress rle "BMP3:$scratch/small_rle.bmp"
    mkdir -p "$scratch/in" "$scratch/out"
    source "$(dirname "$0")/../kit/hostile_images.sh"
    write_hostile_images "$scratch/small.png" "$scratch/small.jpg" "$scratch/progressive.jpg" "$scratch/small.tif" \
        "$scratch/tiled.tif" "$scratch/small_rle.bmp" "$scratch/in" || fail "the hostile files could not be written"
    # file, how it comes (file: named on the command line; pipe: standard
    # input through a pipe; redirect: standard input from the file), status,
    # what stderr says ({size}: the file's size)
    cases=(
        "tall.png|file|3|it claims 20000 x 2147483647 pixels but holds"
        "tall.png|pipe|3|the file is damaged"
        "column.png|file|3|it claims 1 x 2147483647 pixels but holds"
        "column.png|pipe|3|the file is damaged"
        "wide.png|file|3|it claims 715827882 x 1 pixels but holds"
        "huge.jpg|file|3|it claims 65500 x 65500 pixels but holds {size} bytes"
        "huge.jpg|pipe|3|it claims 65500 x 65500 pixels but holds {size} bytes"
        "large.jpg|file|3|it claims 4000 x 4000 pixels but holds {size} bytes"
        "large.jpg|pipe|3|it claims 4000 x 4000 pixels but holds {size} bytes"
        "progressive.jpg|file|3|it claims 16000 x 16000 pixels but holds {size} bytes"
        "progressive.jpg|pipe|3|it claims 16000 x 16000 pixels but holds {size} bytes"
        "tall.tif|file|3|it claims 37 x 65535 pixels but holds"
        "tall.tif|redirect|3|it claims 37 x 65535 pixels but holds"
        "tall.tif|pipe|3|a TIFF file is read only from a regular file"
        "tall_tiles.tif|file|3|the file is damaged or cut short: not enough data"
        "rle.bmp|file|3|it claims 50000 x 50000 pixels but holds"
    )
    # The address space the host needs to start: Wine's 64-bit loader
    # reserves about 1.7 GiB, its 32-bit one about 4 GiB.
    limit_mib=1024
    if [ -z "$native" ]; then
        limit_mib=$((1792 + 1024))
        pe=$(od -An -tu4 -j60 -N4 "$ZQHOST" | tr -d ' ')
        [ "$(od -An -tx2 -j$((pe + 4)) -N2 "$ZQHOST" | tr -d ' ')" = 014c ] && limit_mib=$((4096 + 1024))
    fi
    plain_launcher=("${zqhost_launcher[@]}")
    # A sanitized build reserves its shadow memory beyond any address-space
    # limit; it keeps the time and file size limits alone.
    limits=(prlimit)
    [ "${ZQ_SANITIZED:-OFF}" = ON ] || limits+=(--as=$((limit_mib << 20)))
    for entry in "${cases[@]}"; do
        IFS='|' read -r file from expected line <<<"$entry"
        file_limit=()
        [[ $file = *.jpg ]] && file_limit=(--fsize=$((256 << 20)))
        zqhost_launcher=(timeout 60 "${limits[@]}" "${file_limit[@]}" "${plain_launcher[@]}")
        line=${line//\{size\}/$(stat -c %s "$scratch/in/$file")}
        what="$file ($from)"
        output="$scratch/out/$file.$from.bmp"
        case "$from" in
        file)
            input="$scratch/in/$file"
            zq apply "$input" "$output" --settings "$scratch/settings" --progress
            ;;
        pipe)
            input=-
            zq apply - "$output" --settings "$scratch/settings" --progress < <(cat "$scratch/in/$file")
            ;;
        redirect)
            input=-
            zq apply - "$output" --settings "$scratch/settings" --progress <"$scratch/in/$file"
            ;;
        esac
        [ "$status" != 124 ] || fail "$what: still running after 60 s"
        expect_status "$expected" "$what"
        if [ "$expected" = 0 ]; then
            [ -f "$output" ] || fail "$what: nothing written"
        else
            expect_one_error_line "$what"
            expect_stderr "cannot read the input image '$input': $line" "$what"
            expect_no_file "$output" "$what"
            # A claim believed through a pipe fails at row 0 of billions: a run
            # that went on after the failure would go to its end.
            [ "$from" = pipe ] && grep -qF '100%' <<<"$err" &&
                fail "$what: the run went on to its end after the input failed: $err"
        fi
    done
    zqhost_launcher=("${plain_launcher[@]}")
    expect_no_temporary "$scratch/out" "hostile inputs"
    ;;

errors_damaged_metadata)
    # Metadata that lies never stops the image: the piece is left out with one
    # line naming it, the rest comes through and the pixels are those of the
    # sound file.
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern" --color 200,40,0
    "$MAGICK" -size 40x30 gradient:red-blue -quality 92 "$scratch/good.jpg"
    exiftool -q -q -overwrite_original -Make=ZQCam -Comment="kept" "$scratch/good.jpg"
    zq apply "$scratch/good.jpg" "$scratch/good.png" --settings "$scratch/settings"
    expect_status 0 "the sound file"
    # with_segments NAME BYTES...: good.jpg with the segments (printf's
    # escapes) right after its start.
    with_segments() {
        local name=$1
        shift
        { printf '\xff\xd8'; printf "$@"; tail -c +3 "$scratch/good.jpg"; } >"$scratch/$name"
    }
    exif='\xff\xe1\x00\x22Exif\x00\x00II*\x00\x08\x00\x00\x00\x01\x00\x69\x87\x04\x00\x01\x00\x00\x00'
    with_segments loop.jpg "$exif"'\x08\x00\x00\x00\x00\x00\x00\x00'
    with_segments outside.jpg "$exif"'\x00\x00\x01\x00\x00\x00\x00\x00'
    xmp="http://ns.adobe.com/xap/1.0/\\0<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta>"
    with_segments cut_xmp.jpg "\\xff\\xe1\\x00\\x$(printf %02x $((${#xmp} + 1)))$xmp"
    with_segments many.jpg "$(for _ in $(seq 200); do printf '\\xff\\xe4\\x00\\x06junk'; done)"
    # An ICC profile whose header gives more bytes than it has, in PNG and
    # JPEG.
    { printf '\x00\x10\x00\x00'; tail -c +5 /usr/share/color/icc/ghostscript/default_rgb.icc; } >"$scratch/lying.icc"
    "$MAGICK" "$scratch/good.jpg" "$scratch/lying_icc.png"
    cp "$scratch/good.jpg" "$scratch/lying_icc.jpg"
    for file in lying_icc.png lying_icc.jpg; do
        exiftool -q -q -overwrite_original "-ICC_Profile<=$scratch/lying.icc" "$scratch/$file" ||
            fail "exiftool could not write the profile into $file"
    done
    cases=(
        "loop.jpg|loop.jpg': the EXIF Exif directory left out: it points back to a directory read before."
        "outside.jpg|outside.jpg': the EXIF Exif directory left out: it lies outside the block."
        "cut_xmp.jpg|cut_xmp.jpg': the XMP packet left out: it is cut short."
        "many.jpg|"
        "lying_icc.png|lying_icc.png': the ICC profile (PNG iCCP) left out: its header gives 1048576 bytes, it has"
        "lying_icc.jpg|lying_icc.jpg': the ICC profile"
    )
    for entry in "${cases[@]}"; do
        file=${entry%%|*}
        line=${entry#*|}
        zq apply "$scratch/$file" "$scratch/$file.out.png" --settings "$scratch/settings"
        expect_status 0 "$file"
        if [ -n "$line" ]; then
            [ "$(grep -c '^zqhost: ' <<<"$err")" = 1 ] || fail "$file: not one line: $err"
            expect_stderr "$line" "$file"
        else
            ! grep -q '^zqhost: ' <<<"$err" || fail "$file: a line for no damage: $err"
        fi
        same_pixels "$scratch/$file.out.png" "$scratch/good.png" "$file"
    done
    # What was sound beside the damage comes through.
    [ "$(exiftool -s -s -s -Make "$scratch/many.jpg.out.png")" = ZQCam ] || fail "many.jpg: the EXIF is gone"
    [ "$(exiftool -s -s -s -Comment "$scratch/lying_icc.jpg.out.png")" = kept ] || fail "lying_icc.jpg: the comment is gone"
    ;;

errors_damaged_data)
    # Damage a decoder goes on past, in a file of full length: written, with
    # one line saying so; refused (status 3, nothing written) with --strict.
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern"
    make_source "$scratch/source.png"
    "$MAGICK" "$scratch/source.png" -quality 90 "JPEG:$scratch/good.jpg"
    # A marker ends the image data early; the decoder fills the rest with grey.
    cp "$scratch/good.jpg" "$scratch/damaged.jpg"
    scan=$(LC_ALL=C grep -obUaP '\xff\xda' "$scratch/good.jpg" | head -n 1 | cut -d: -f1)
    put_le "$scratch/damaged.jpg" $((scan + 40)) 2 $((0xD9FF))
    zq apply "$scratch/damaged.jpg" "$scratch/passed.png" --settings "$scratch/settings"
    expect_status 0 "damaged data passed over"
    expect_stderr "'$scratch/damaged.jpg': damaged data: " "damaged data passed over"
    expect_stderr "the picture may show it." "damaged data passed over"
    [ -f "$scratch/passed.png" ] || fail "damaged data passed over: no output"
    zq apply "$scratch/damaged.jpg" "$scratch/refused.png" --settings "$scratch/settings" --strict
    expect_status 3 "damaged data refused"
    expect_stderr "cannot read the input image '$scratch/damaged.jpg': damaged data: " "damaged data refused"
    expect_one_error_line "damaged data refused"
    expect_no_file "$scratch/refused.png" "damaged data refused"
    zq apply "$scratch/good.jpg" "$scratch/good.png" --settings "$scratch/settings" --strict
    expect_status 0 "a sound file under --strict"
    ;;

errors_output_streams)
    # An output that cannot be completed leaves the file of that name as it
    # was and no temporary file: the disk fills up (a file size limit stands
    # in for it) with each writer, or the folder goes away during the run.
    make_pattern clear -size 2x2 xc:white -type truecolor
    zq config --settings "$scratch/settings" --pattern "$pattern"
    "$MAGICK" -size 400x300 xc:gray +noise Random -depth 8 "BMP3:$scratch/in.bmp"
    mkdir -p "$scratch/out"
    for output in out.png out.bmp out.tif; do
        echo "old content" >"$scratch/out/$output"
        zq_with_file_limit 100 apply "$scratch/in.bmp" "$scratch/out/$output" --settings "$scratch/settings"
        expect_status 4 "full disk, $output"
        expect_stderr "cannot write the output image" "full disk, $output"
        expect_one_error_line "full disk, $output"
        [ "$(cat "$scratch/out/$output")" = "old content" ] || fail "full disk, $output: the old file was changed"
    done
    expect_no_temporary "$scratch/out" "full disk"
    # The plug-in pauses halfway; meanwhile the output's folder is removed.
    mkdir -p "$scratch/paused" "$scratch/vanishing"
    echo pause >"$scratch/paused/script.txt"
    "${zqhost_launcher[@]}" "$zqhost_program" apply "$scratch/in.bmp" "$scratch/vanishing/out.png" --plugin "$ZQ_SCRIPTED_PLUGIN" \
        --settings "$scratch/paused" >"$scratch/stdout" 2>"$scratch/stderr" &
    host=$!
    for ((waited = 0; waited < 300; waited++)); do
        [ -e "$scratch/paused/paused" ] && break
        sleep 0.1
    done
    [ -e "$scratch/paused/paused" ] || fail "the scripted plug-in never paused"
    rm -rf "$scratch/vanishing"
    touch "$scratch/paused/go"
    wait "$host"
    status=$?
    err=$(tr '\r' '\n' <"$scratch/stderr")
    expect_status 4 "vanished folder"
    expect_stderr "its folder no longer exists" "vanished folder"
    expect_one_error_line "vanished folder"
    expect_no_file "$scratch/vanishing" "vanished folder"
    ;;

errors_filter_rows)
    # A plug-in that hands back too few rows, rows out of order or part of a
    # row: the run fails (status 8) and no output is written.
    make_source "$scratch/in.png"
    for row in "skip-last 22 of the 23 rows" "out-of-order row 1" "part-of-row columns 0 to 35"; do
        script=${row%% *}
        mkdir -p "$scratch/$script"
        echo "$script" >"$scratch/$script/script.txt"
        zq apply "$scratch/in.png" "$scratch/$script.png" --plugin "$ZQ_SCRIPTED_PLUGIN" --settings "$scratch/$script"
        expect_status 8 "$script"
        expect_stderr "the filter run went wrong" "$script"
        expect_stderr "${row#* }" "$script"
        expect_one_error_line "$script"
        expect_no_file "$scratch/$script.png" "$script"
    done
    expect_no_temporary "$scratch" "misbehaving plug-in"
    # In a batch a run that went wrong fails its own file only: the batch goes
    # on, as it does not for a filter that cannot start at all.
    cp "$scratch/in.png" "$scratch/second.png"
    zq apply "$scratch/in.png" "$scratch/second.png" --out-dir "$scratch/batch" --plugin "$ZQ_SCRIPTED_PLUGIN" \
        --settings "$scratch/skip-last" -j 1
    expect_status 8 "batch of misbehaving runs"
    expect_stderr "[2/2] $scratch/second.png" "batch of misbehaving runs"
    expect_stderr "0 written, 2 failed" "batch of misbehaving runs"
    grep -qF "the batch stops here" <<<"$err" && fail "a misbehaving run stopped the batch: $err"
    zq config --settings "$scratch/no_pattern" --pattern zqtest_absent.bmp --force
    zq apply "$scratch/in.png" "$scratch/second.png" --out-dir "$scratch/refused" --settings "$scratch/no_pattern" -j 1
    expect_status 8 "batch whose filter cannot start"
    expect_stderr "the batch stops here" "batch whose filter cannot start"
    expect_stderr "0 written, 1 failed, 1 not started" "batch whose filter cannot start"
    # Natively the pattern and the colour of the command line are handed to
    # the library's zq_mesh_run, which a plug-in of FilterProc alone lacks.
    if [ -n "$native" ]; then
        zq apply "$scratch/in.png" "$scratch/coloured.png" --plugin "$ZQ_SCRIPTED_PLUGIN" --settings "$scratch/skip-last" \
            --color red
        expect_status 7 "--color with a plug-in of FilterProc alone"
        expect_stderr "has no export zq_mesh_run" "--color with a plug-in of FilterProc alone"
        expect_no_file "$scratch/coloured.png" "--color with a plug-in of FilterProc alone"
    fi
    ;;

apply_no_clobber)
    # An existing output is replaced by default, as the usual tools do; -n
    # leaves it, says so and counts it as skipped; --dry-run tells which way
    # each output would go and writes nothing.
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern" --color 9,99,199
    mkdir -p "$scratch/in" "$scratch/out"
    for name in a b c; do make_source "$scratch/in/$name.png"; done
    expected_image "$scratch/in/a.png" "$patterns_dir/$pattern" 9,99,199 "$scratch/expected.png"
    echo "keep me" >"$scratch/out/a.png"
    echo "keep me too" >"$scratch/keep.png"
    plan_line() { echo "[$1/3] $scratch/in/$2.png -> $scratch/out/$2.png: $3"; }
    # 1: the plan, without and with -n, on stdout.
    zq apply "$scratch/in/*.png" --out-dir "$scratch/out" --settings "$scratch/settings" --dry-run
    expect_status 0 "dry run"
    [ "$out" = "$(plan_line 1 a replaced; plan_line 2 b new; plan_line 3 c new)
dry run: 3 files, 2 new, 1 replaced, 0 skipped; nothing was written." ] || fail "dry run printed: $out"
    zq apply "$scratch/in/*.png" --out-dir "$scratch/out" --settings "$scratch/settings" --dry-run -n
    expect_status 0 "dry run with -n"
    [ "$out" = "$(plan_line 1 a "skipped: exists"; plan_line 2 b new; plan_line 3 c new)
dry run: 3 files, 2 new, 0 replaced, 1 skipped; nothing was written." ] || fail "dry run with -n printed: $out"
    # Nothing written, not even a missing output folder or a run's folder.
    zq apply "$scratch/in/a.png" --out-dir "$scratch/missing" --pattern "$pattern" --color red --dry-run
    expect_status 0 "dry run into a missing folder"
    expect_no_file "$scratch/missing" "dry run"
    [ "$(ls "$scratch/out")" = a.png ] && [ "$(cat "$scratch/out/a.png")" = "keep me" ] ||
        fail "a dry run wrote: $(ls "$scratch/out")"
    [ -n "$native" ] && [ -n "$(ls "$TMPDIR")$(ls -A "$HOME")" ] && fail "a dry run left: $(ls "$TMPDIR" "$HOME")"
    # 2: -n in a batch: the existing output stays, the others are written.
    zq apply "$scratch/in/*.png" --out-dir "$scratch/out" --settings "$scratch/settings" -n -j 1
    expect_status 0 "batch with -n"
    [ "$(log_text)" = "$(plan_line 1 a "skipped: exists")
[2/3] $scratch/in/b.png -> $scratch/out/b.png
[3/3] $scratch/in/c.png -> $scratch/out/c.png
2 written, 0 failed, 1 skipped" ] || fail "batch with -n wrote: $(log_text)"
    [ "$(cat "$scratch/out/a.png")" = "keep me" ] || fail "-n replaced out/a.png"
    same_pixels "$scratch/out/b.png" "$scratch/expected.png" "batch with -n"
    # With -q only the summary, which counts what was skipped.
    zq apply "$scratch/in/*.png" --out-dir "$scratch/out" --settings "$scratch/settings" -nq
    expect_status 0 "batch with -nq"
    [ "$(log_text)" = "0 written, 0 failed, 3 skipped" ] || fail "batch with -nq wrote: $(log_text)"
    # 3: the single form: -n leaves the file, the default replaces it.
    zq apply "$scratch/in/a.png" "$scratch/keep.png" --settings "$scratch/settings" --no-clobber
    expect_status 0 "apply -n over a file"
    [ "$(cat "$scratch/keep.png")" = "keep me too" ] || fail "apply -n replaced keep.png"
    [ "$(log_text)" = "[1/1] $scratch/in/a.png -> $scratch/keep.png: skipped: exists" ] ||
        fail "apply -n wrote: $(log_text)"
    zq apply "$scratch/in/a.png" "$scratch/keep.png" --settings "$scratch/settings"
    expect_status 0 "apply over a file"
    same_pixels "$scratch/keep.png" "$scratch/expected.png" "apply over a file"
    ;;

apply_option_syntax)
    # Values joined with '=', flags together, -- before file names that
    # begin with '-'.
    make_mesh_pattern mesh
    make_source "$scratch/-dash.png"
    zq config --settings="$scratch/settings" --pattern="$pattern" --color=#0a141e
    expect_status 0 "config with values after '='"
    expect_stdout "pattern: $pattern" "config with values after '='"
    expect_stdout "color: 10,20,30" "config with values after '='"
    expected_image "$scratch/-dash.png" "$patterns_dir/$pattern" 10,20,30 "$scratch/expected.png"
    cd "$scratch" || exit 1
    zq apply -dash.png out.png --settings=settings
    expect_status 2 "a file name that begins with '-'"
    expect_stderr "unknown option '-dash.png' (a file whose name begins with '-' goes after --)." "-dash.png"
    zq apply --settings=settings -- -dash.png --out.png
    expect_status 0 "apply -- -dash.png --out.png"
    same_pixels ./--out.png "$scratch/expected.png" "apply -- -dash.png --out.png"
    zq apply -nq --settings settings -- -dash.png --out.png
    expect_status 0 "apply -nq"
    [ ! -s "$scratch/stderr" ] || fail "apply -nq wrote: $err"
    zq apply --settings=settings --out-dir=outputs --dry-run=yes -- -dash.png
    expect_status 2 "a flag with a value"
    expect_stderr "option --dry-run takes no value." "a flag with a value"
    ;;

apply_streams)
    # - as IN reads standard input: PNG and JPEG through a pipe, any format
    # from a file redirected to it, each the same as from the file; - as OUT
    # writes standard output in the --format given, byte for byte the file
    # the name would get, and nothing at all for a run that fails.
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern" --color 200,50,10
    make_source "$scratch/source.png"
    "$MAGICK" "$scratch/source.png" "PNG24:$scratch/in.png"
    "$MAGICK" "$scratch/source.png" -quality 90 "JPEG:$scratch/in.jpg"
    "$MAGICK" "$scratch/source.png" "BMP3:$scratch/in.bmp"
    "$MAGICK" "$scratch/source.png" -compress lzw "TIFF:$scratch/in.tif"
    for row in "in.png PNG" "in.jpg JPEG" "in.bmp BMP" "in.tif TIFF"; do
        read -r input format <<<"$row"
        zq apply "$scratch/$input" "$scratch/$input.file.png" --settings "$scratch/settings"
        expect_status 0 "$input from its file"
        zq apply - "$scratch/$input.redirected.png" --settings "$scratch/settings" <"$scratch/$input"
        expect_status 0 "$input redirected to standard input"
        cmp -s "$scratch/$input.redirected.png" "$scratch/$input.file.png" || fail "$input redirected differs"
        zq apply - "$scratch/$input.piped.png" --settings "$scratch/settings" < <(cat "$scratch/$input")
        case "$input" in
        in.png | in.jpg)
            expect_status 0 "$input through a pipe"
            cmp -s "$scratch/$input.piped.png" "$scratch/$input.file.png" || fail "$input through a pipe differs"
            ;;
        *)
            expect_status 3 "$input through a pipe"
            expect_stderr "cannot read the input image '-': a $format file is read only from a regular file" \
                "$input through a pipe"
            expect_no_file "$scratch/$input.piped.png" "$input through a pipe"
            ;;
        esac
    done
    for format in png bmp jpg tif; do
        zq apply "$scratch/in.png" "$scratch/file.$format" --settings "$scratch/settings"
        zq apply "$scratch/in.png" - --format "$format" --settings "$scratch/settings"
        expect_status 0 "standard output as $format"
        cmp -s "$scratch/stdout" "$scratch/file.$format" || fail "standard output as $format differs from the file"
    done
    # Both at once.
    zq apply - - --format=bmp --settings "$scratch/settings" < <(cat "$scratch/in.jpg")
    expect_status 0 "from a pipe into a pipe"
    same_pixels "$scratch/stdout" "$scratch/in.jpg.file.png" "from a pipe into a pipe"
    # A run that fails sends nothing.
    echo "not an image" >"$scratch/bad.png"
    zq apply "$scratch/bad.png" - --format png --settings "$scratch/settings"
    expect_status 3 "a failed run to standard output"
    [ ! -s "$scratch/stdout" ] || fail "a failed run wrote $(stat -c %s "$scratch/stdout") bytes to standard output"
    # A reader that goes away: the run fails with the reason, and leaves no
    # temporary file.
    "$MAGICK" -size 2000x1500 xc:gray +noise Random -depth 8 "PNG24:$scratch/large.png"
    "${zqhost_launcher[@]}" "$zqhost_program" apply "$scratch/large.png" - --format bmp --settings "$scratch/settings" \
        2>"$scratch/stderr" | head -c 100 >/dev/null
    status=${PIPESTATUS[0]}
    err=$(tr '\r' '\n' <"$scratch/stderr")
    expect_status 4 "standard output closed early"
    expect_stderr "cannot write the output image '-': the reader of standard output has gone." "closed early"
    [ -n "$native" ] && [ -n "$(ls "$TMPDIR")" ] && fail "standard output closed early left: $(ls "$TMPDIR")"
    # A terminal is no place for an image.
    script -qec "${zqhost_launcher[*]} '$zqhost_program' apply '$scratch/in.png' - --format png --settings '$scratch/settings'" \
        /dev/null >"$scratch/terminal" 2>&1
    status=$?
    expect_status 4 "standard output on a terminal"
    # (Wine's console also breaks the line at its width.)
    sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$scratch/terminal" | tr -d ' \r\n' |
        grep -qE "standardoutputisa(terminal|console);redirectit" ||
        fail "standard output on a terminal: $(cat "$scratch/terminal")"
    ;;

apply_recursive)
    # -r takes folders: the image files of each one's tree, mirrored under
    # --out-dir; hidden entries and other files left out, links to folders
    # not followed, the refusals holding across the tree.
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern" --color 60,180,20
    tree="$scratch/tree"
    mkdir -p "$tree/sub/deeper" "$tree/.hidden" "$tree/empty" "$scratch/elsewhere"
    make_source "$tree/a.png"
    "$MAGICK" "$tree/a.png" -flop "BMP3:$tree/sub/b.bmp"
    "$MAGICK" "$tree/a.png" -flip -compress lzw "TIFF:$tree/sub/deeper/c.TIF"
    echo "notes" >"$tree/notes.txt"
    make_source "$tree/.hidden.png"
    make_source "$tree/.hidden/inside.png"
    make_source "$scratch/elsewhere/linked.png"
    ln -s "$scratch/elsewhere" "$tree/link"
    zq apply -r "$tree" --out-dir "$scratch/mirror" --format png --settings "$scratch/settings" -j 1
    expect_status 0 "apply -r"
    [ "$(cd "$scratch/mirror" && find . -type f | sort | tr '\n' ' ')" = "./a.png ./sub/b.png ./sub/deeper/c.png " ] ||
        fail "apply -r wrote: $(cd "$scratch/mirror" && find . | sort | tr '\n' ' ')"
    [ "$(log_text)" = "[1/3] $tree/a.png -> $scratch/mirror/a.png
[2/3] $tree/sub/b.bmp -> $scratch/mirror/sub/b.png
[3/3] $tree/sub/deeper/c.TIF -> $scratch/mirror/sub/deeper/c.png
3 written, 0 failed" ] || fail "apply -r wrote: $(log_text)"
    for file in a.png sub/b.bmp sub/deeper/c.TIF; do
        expected_image "$tree/$file" "$patterns_dir/$pattern" 60,180,20 "$scratch/expected.png"
        same_pixels "$scratch/mirror/${file%.*}.png" "$scratch/expected.png" "apply -r: $file"
    done
    # A wildcard matches in every folder of the tree, whatever the extension.
    zq apply -r "$tree/*.bmp" --out-dir "$scratch/bmps" --settings "$scratch/settings"
    expect_status 0 "apply -r with a wildcard"
    [ "$(cd "$scratch/bmps" && find . -type f)" = ./sub/b.bmp ] || fail "apply -r '*.bmp' wrote: $(find "$scratch/bmps")"
    # The output folder inside the tree is not walked, so a second run takes
    # the same files.
    for run in first second; do
        zq apply --recursive "$tree" --out-dir "$tree/done" --settings "$scratch/settings"
        expect_status 0 "apply -r into the tree, $run run"
        grep -qxF "3 written, 0 failed" <<<"$(log_text)" || fail "apply -r into the tree, $run run: $(log_text)"
    done
    expect_no_file "$tree/done/done" "apply -r into the tree"
    # Refused before any work: the tree onto itself, two files of one folder
    # into one name, a folder without -r, -r without --out-dir.
    zq apply -r "$tree" --out-dir "$tree" --settings "$scratch/settings"
    expect_status 4 "the tree onto itself"
    expect_stderr "refused before any work: $tree/a.png would be written over the input $tree/a.png" "onto itself"
    cp "$tree/sub/b.bmp" "$tree/sub/deeper/c.bmp"
    zq apply -r "$tree/sub" --out-dir "$scratch/clash" --format jpg --settings "$scratch/settings"
    expect_status 4 "two files into one name"
    expect_stderr "$tree/sub/deeper/c.bmp and $tree/sub/deeper/c.TIF would both be written to $scratch/clash/deeper/c.jpg" \
        "two files into one name"
    expect_no_file "$scratch/clash" "two files into one name"
    zq apply "$tree" --out-dir "$scratch/plain" --settings "$scratch/settings"
    expect_status 3 "a folder without -r"
    expect_stderr "'$tree' is a folder: -r (--recursive) takes the image files of its tree." "a folder without -r"
    zq apply -r "$tree/empty" --out-dir "$scratch/none" --settings "$scratch/settings"
    expect_status 3 "a tree without images"
    expect_stderr "no image file in the tree of '$tree/empty'" "a tree without images"
    zq apply -r "$tree" "$scratch/x.png"
    expect_status 2 "-r without --out-dir"
    ;;

color_forms)
    # Every form --color takes gives the components the settings hold; what
    # is none of them is refused naming the forms.
    rows=(
        "10,20,30 10,20,30"           # 1: R,G,B
        "#0a141E 10,20,30"            # 2: #RRGGBB in either case
        "#ABC 170,187,204"            # 3: #RGB, each digit doubled
        "darkorange 255,140,0"        # 4: a CSS name
        "RebeccaPurple 102,51,153"    # 5: letter case not counting
        "grey 128,128,128"            # 6: CSS's grey, not X11's
    )
    for row in "${rows[@]}"; do
        read -r text components <<<"$row"
        zq config --settings "$scratch/settings" --color "$text"
        expect_status 0 "--color $text"
        expect_stdout "color: $components" "--color $text"
    done
    for text in "#12" "orangish" "300,0,0" "0x102030"; do
        zq config --settings "$scratch/settings" --color "$text"
        expect_status 2 "--color $text"
        expect_stderr "--color wants R,G,B (each 0 to 255), #RRGGBB, #RGB or a CSS colour name such as red or darkorange, not '$text'." \
            "--color $text"
    done
    # The sheet's ink in a named colour.
    make_plugin_copy plugin
    cp "$ZQ_PLUGIN_DIR/zq_mesh/mesh1.bmp" "$copy_patterns/"
    zq patterns --plugin "$plugin_copy" --settings "$scratch/settings" --sheet "$scratch/sheet.png" --color=navy
    expect_status 0 "patterns --color=navy"
    navy=$("$MAGICK" "$scratch/sheet.png" -fill white +opaque "rgb(0,0,128)" -fill black -opaque "rgb(0,0,128)" \
        -negate -format '%[fx:mean*w*h]' info:)
    [ "${navy%.*}" -gt 100 ] || fail "the sheet has $navy navy pixels"
    ;;

apply_shards)
    # --shard K/N: N runs at once, one for each K, write every file of the
    # batch exactly once; one stopped part-way and the batch run again with
    # -n completes the set, skipping what is there. The parts come from the
    # inputs' paths in byte order (a capital before a small letter, '/'
    # before '0', on Windows '\' taken as '/'), each part in the batch's order.
    export LC_ALL=C
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern" --color 30,140,230
    expect_status 0 "config"
    cd "$scratch" || exit 1
    mkdir -p in/x
    make_source source.png
    # 12 inputs; d.png, the second of part 1/3, is large enough that a run
    # is still at it when it is stopped.
    names=(Z.png a.png b.png c.png e.png f.png g.png h.png x0.png x/1.png x/2.png)
    for i in "${!names[@]}"; do "$MAGICK" source.png -roll "+$i+$((i % 5))" "PNG24:in/${names[$i]}"; done
    "$MAGICK" -size 4000x3000 gradient:red-blue -attenuate 0.4 +noise Gaussian PNG24:in/d.png
    names+=(d.png)
    # A part as the rule makes it: the 0-based place in the sorted list mod N.
    expected_part() { printf 'in/%s\n' "${names[@]}" | LC_ALL=C sort | awk -v k="$1" -v n="$2" '(NR - 1) % n == k'; }
    # The inputs of a log's lines: all, those written, those skipped.
    inputs_of() { tr '\\' '/' | sed -n "s|^\[[0-9]*/[0-9]*\] \(.*\) -> .*$1\$|\1|p"; }
    written_of() { grep -v ': failed$\|: skipped: exists$' | inputs_of ""; }
    skipped_of() { inputs_of ": skipped: exists"; }
    shard_log() { tr -d '\r' <"$scratch/shard$1.err"; }
    # 1: the plan of each part. -r over "in" as given walks it with the
    # system's separator (in\x\1.png on Windows).
    for k in 0 1 2; do
        zq apply -r in --out-dir out --settings settings --shard "$k/3" --dry-run
        expect_status 0 "dry run of part $k/3"
        [ "$(inputs_of ": new" <<<"$out" | sort)" = "$(expected_part "$k" 3 | sort)" ] ||
            fail "part $k/3 plans: $out; expected: $(expected_part "$k" 3 | tr '\n' ' ')"
    done
    expect_stdout "dry run: 4 files (shard 2/3 of 12), 4 new, 0 replaced, 0 skipped; nothing was written." "dry run"
    # In the batch's order: the folder's files by name, letter case not
    # counting, then its sub-folders'.
    zq apply -r in --out-dir out --settings settings --shard 0/3 --dry-run
    [ "$(inputs_of ": new" <<<"$out")" = "$(printf 'in/%s\n' c.png f.png Z.png x/1.png)" ] ||
        fail "part 0/3 is not in the batch's order: $out"
    expect_no_file out "dry run"
    # 2: three parts at once; part 1 stopped once its first file is done
    # (natively by SIGTERM, under Wine by Ctrl+C to the Windows process).
    stop_signal=INT
    [ -n "$native" ] && stop_signal=TERM
    start_shards() {
        local k
        for k in 0 1 2; do
            rm -f "$scratch/shard$k.err"
            (exec "${zqhost_launcher[@]}" "$ZQHOST" apply -r in --out-dir out --settings settings --shard "$k/3" "$@" \
                >/dev/null 2>"$scratch/shard$k.err") &
            shard_pids[$k]=$!
        done
    }
    shard_pids=()
    start_shards
    for _ in $(seq 1 600); do grep -qF '[1/' "$scratch/shard1.err" 2>/dev/null && break; sleep 0.02; done
    targets=("${shard_pids[1]}")
    if [ -z "$native" ]; then
        # Looked for by name first: reading every process's command line
        # would take longer than the part has left.
        targets=()
        for entry in /proc/[0-9]*; do
            read -r name 2>/dev/null <"$entry/comm" && [ "$name" = zqhost.exe ] || continue
            command_line=$(tr '\0' ' ' 2>/dev/null <"$entry/cmdline") || continue
            case "$command_line" in *" --shard 1/3 "*) targets+=("${entry#/proc/}") ;; esac
        done
    fi
    [ ${#targets[@]} -gt 0 ] && kill "-$stop_signal" "${targets[@]}"
    for k in 0 1 2; do
        wait "${shard_pids[$k]}"
        statuses[$k]=$?
    done
    for k in 0 2; do
        [ "${statuses[$k]}" -eq 0 ] || fail "part $k/3 ended with ${statuses[$k]}: $(shard_log "$k")"
        grep -qxF "4 written, 0 failed" <<<"$(shard_log "$k")" || fail "part $k/3 wrote: $(shard_log "$k")"
        [ "$(written_of <<<"$(shard_log "$k")" | sort)" = "$(expected_part "$k" 3 | sort)" ] ||
            fail "part $k/3 wrote other files: $(shard_log "$k")"
    done
    [ "${statuses[1]}" -eq 130 ] || fail "the stopped part ended with ${statuses[1]}: $(shard_log 1)"
    grep -qxF "zqhost: interrupted." <<<"$(shard_log 1)" || fail "the stopped part said: $(shard_log 1)"
    stopped_written=$(written_of <<<"$(shard_log 1)" | sort)
    [ -n "$stopped_written" ] && [ "$stopped_written" != "$(expected_part 1 3 | sort)" ] ||
        fail "part 1/3 was not stopped part-way: $(shard_log 1)"
    expect_no_temporary out "the stopped part"
    # What is there: each file once, none of another part's, none of its
    # finished files missing (a file may have come just before the stop).
    present=$(cd out && find . -type f | sed 's|^\./|in/|' | sort)
    [ -z "$(comm -23 <(cat <(written_of <<<"$(shard_log 0)") <(written_of <<<"$(shard_log 2)") <(echo "$stopped_written") |
        sort) <(echo "$present"))" ] || fail "a finished file is missing: $present"
    # 3: the whole batch again with -n, all parts at once: what is there is
    # skipped, the rest written, so that every file was written once.
    start_shards -n
    for k in 0 1 2; do
        wait "${shard_pids[$k]}" || fail "part $k/3 with -n ended with $?: $(shard_log "$k")"
        log=$(shard_log "$k")
        [ "$(skipped_of <<<"$log" | sort)" = "$(comm -12 <(echo "$present") <(expected_part "$k" 3 | sort))" ] ||
            fail "part $k/3 with -n skipped other files: $log"
        [ "$(written_of <<<"$log" | sort)" = "$(comm -13 <(echo "$present") <(expected_part "$k" 3 | sort))" ] ||
            fail "part $k/3 with -n wrote other files: $log"
    done
    [ "$(cd out && find . -type f | sed 's|^\./|in/|' | sort)" = "$(printf 'in/%s\n' "${names[@]}" | sort)" ] ||
        fail "the batch is not complete: $(cd out && find . | sort | tr '\n' ' ')"
    for name in "${names[@]}"; do
        expected_image "in/$name" "$patterns_dir/$pattern" 30,140,230 expected.png
        same_pixels "out/$name" expected.png "part's output $name"
    done
    # 4: refusals: of --shard itself, in one line; and those of the whole
    # batch, in every part alike, also in one that holds neither file.
    mkdir -p other
    cp in/a.png other/a.png
    refusals=(
        "2|--shard 3/3: K counts from 0, so the parts of 3 are 0/3 to 2/3.|in/*.png --out-dir o --shard 3/3"  # 1
        "2|--shard 0/0: N, the number of parts, must be 1 or more.|in/*.png --out-dir o --shard 0/0"
        "2|--shard wants K/N, part K (0 to N-1) of N parts, such as 0/4; not '1:3'.|in/*.png --out-dir o --shard 1:3"
        "2|--shard splits a batch: it needs inputs with --out-dir DIR, not IN OUT.|in/a.png o.png --shard=0/2"
        "4|would both be written to|in/a.png in/b.png other/a.png --out-dir o --shard 0/3"  # 5: two into one
        "4|would both be written to|in/a.png in/b.png other/a.png --out-dir o --shard 1/3"
        "4|would both be written to|in/a.png in/b.png other/a.png --out-dir o --shard 2/3"
        "4|would be written over the input|in/*.png --out-dir in --shard 1/2"  # 8: onto the inputs
    )
    for row in "${refusals[@]}"; do
        IFS='|' read -r expected message arguments <<<"$row"
        read -ra words <<<"$arguments"
        zq apply "${words[@]}" --settings settings
        expect_status "$expected" "apply $arguments"
        expect_stderr "$message" "apply $arguments"
        [ "$(grep -c '^zqhost: ' <<<"$err")" -eq 1 ] || fail "apply $arguments: more than one error line: $err"
        expect_no_file o "apply $arguments"
    done
    ;;

apply_pattern_sources)
    # A pattern by name without .bmp, by path, and from the user's own pattern
    # folder: each used as the plug-in's own, the plug-in's folder left as it
    # is, the run's folder gone afterwards. (Its runs have folders of their
    # own; under Wine the cases that look at run folders or at the user's
    # folder take turns, see CMakeLists.txt.)
    temp_dir=$(run_temp_dir)
    before=$(run_folders)
    make_mesh_pattern mesh
    make_source "$scratch/in.png"
    expected_image "$scratch/in.png" "$patterns_dir/$pattern" 30,60,90 "$scratch/expected_mesh.png"
    zq apply "$scratch/in.png" "$scratch/by_name.png" --pattern "${pattern%.bmp}" --color 30,60,90 --settings "$scratch/s"
    expect_status 0 "--pattern without .bmp"
    same_pixels "$scratch/by_name.png" "$scratch/expected_mesh.png" "--pattern without .bmp"
    # By path, absolute and relative: a 3 x 2 pattern of its own.
    mkdir -p "$scratch/mine"
    "$MAGICK" -size 3x2 xc:white -fill black -draw 'point 1,0' -draw 'point 2,1' -type truecolor \
        "BMP3:$scratch/mine/corner.bmp"
    expected_image "$scratch/in.png" "$scratch/mine/corner.bmp" 30,60,90 "$scratch/expected_corner.png"
    shipped_before=$(ls "$patterns_dir" | grep -v '^zqtest_')
    zq apply "$scratch/in.png" "$scratch/by_path.png" --pattern "$scratch/mine/corner.bmp" --color 30,60,90 \
        --settings "$scratch/s"
    expect_status 0 "--pattern PATH"
    same_pixels "$scratch/by_path.png" "$scratch/expected_corner.png" "--pattern PATH"
    (
        cd "$scratch" || exit 1
        zq apply in.png by_relative_path.png --pattern=./mine/corner.bmp --color 30,60,90 --settings s
        expect_status 0 "--pattern ./PATH"
        [ "$failures" -eq 0 ]
    ) || failures=$((failures + 1))
    same_pixels "$scratch/by_relative_path.png" "$scratch/expected_corner.png" "--pattern ./PATH"
    [ "$(ls "$patterns_dir" | grep -v '^zqtest_')" = "$shipped_before" ] || fail "the plug-in's folder changed"
    # A missing file is refused, an unreadable one before any work.
    zq apply "$scratch/in.png" "$scratch/refused.png" --pattern "$scratch/mine/absent.bmp" --settings "$scratch/s"
    expect_status 2 "--pattern of a missing file"
    expect_stderr "no pattern file '$scratch/mine/absent.bmp'" "--pattern of a missing file"
    printf 'BM not a bitmap' >"$scratch/mine/broken.bmp"
    zq apply "$scratch/in.png" "$scratch/refused.png" --pattern "$scratch/mine/broken.bmp" --settings "$scratch/s" \
        --progress
    expect_status 8 "--pattern of an unreadable file"
    expect_stderr "the filter could not start: the pattern '$scratch/mine/broken.bmp' is unreadable: " "unreadable"
    grep -qF '%' <<<"$err" && fail "work was done for an unreadable pattern"
    expect_no_file "$scratch/refused.png" "refused patterns"
    # The user's own folder: listed after the plug-in's, found by name, by
    # config and by the run that reads those settings.
    if [ -n "$native" ]; then
        own_dir="$HOME/.local/share/zq_mesh/patterns"
    else
        own_dir="$(winepath -u "$(wine cmd /c 'echo %APPDATA%' | tr -d '\r')")/zq_mesh/patterns"
    fi
    own_name="${pattern_prefix}own.bmp"
    mkdir -p "$own_dir"
    created_patterns+=("$own_dir/$own_name")
    cp "$scratch/mine/corner.bmp" "$own_dir/$own_name"
    make_plugin_copy plugin
    cp "$ZQ_PLUGIN_DIR/zq_mesh/mesh1.bmp" "$ZQ_PLUGIN_DIR/zq_mesh/dots2.bmp" "$copy_patterns/"
    zq config --settings "$scratch/own" --plugin "$plugin_copy" --pattern "${own_name%.bmp}" --color 30,60,90
    expect_status 0 "config --pattern of the user's folder"
    expect_stdout "pattern: $own_name" "config --pattern of the user's folder"
    expect_stderr "is in your own pattern folder: zqhost apply finds it there" "config --pattern of the user's folder"
    zq patterns --settings "$scratch/own" --plugin "$plugin_copy"
    expect_status 0 "patterns with the user's folder"
    listing=$out
    own_heading=$(grep -n "^your own patterns in " <<<"$listing" | cut -d: -f1)
    own_line=$(grep -nF "* $own_name " <<<"$listing" | cut -d: -f1)
    [ -n "$own_heading" ] && [ -n "$own_line" ] && [ "$own_line" -gt "$own_heading" ] &&
        [ "$(grep -n " dots2.bmp " <<<"$listing" | cut -d: -f1)" -lt "$own_heading" ] ||
        fail "the user's pattern is not listed and marked after the plug-in's: $listing"
    zq apply "$scratch/in.png" "$scratch/by_settings.png" --settings "$scratch/own" --plugin "$plugin_copy"
    expect_status 0 "apply with the user's pattern in the settings"
    same_pixels "$scratch/by_settings.png" "$scratch/expected_corner.png" "apply with the user's pattern"
    zq apply "$scratch/in.png" "$scratch/by_own_name.png" --settings "$scratch/s" --plugin "$plugin_copy" \
        --pattern "$own_name" --color 30,60,90
    expect_status 0 "apply --pattern of the user's folder"
    same_pixels "$scratch/by_own_name.png" "$scratch/expected_corner.png" "apply --pattern of the user's folder"
    # The sheet has three tiles: the two of the plug-in's folder, then the user's.
    zq patterns --settings "$scratch/own" --plugin "$plugin_copy" --sheet "$scratch/sheet.png" --color 30,60,90
    expect_status 0 "patterns --sheet with the user's folder"
    [ "$("$IDENTIFY" -format '%wx%h' "$scratch/sheet.png")" = 352x150 ] ||
        fail "sheet size: $("$IDENTIFY" -format '%wx%h' "$scratch/sheet.png")"
    "$MAGICK" -size 96x96 xc:white "PNG24:$scratch/white.png"
    expected_image "$scratch/white.png" "$scratch/mine/corner.bmp" 30,60,90 "$scratch/expected_swatch.png"
    "$MAGICK" "$scratch/sheet.png" -crop "96x96+240+16" +repage "$scratch/own_swatch.png"
    same_pixels "$scratch/own_swatch.png" "$scratch/expected_swatch.png" "the user's pattern on the sheet"
    # A pattern from elsewhere is found by config only in the user's folder.
    zq config --settings "$scratch/own" --plugin "$plugin_copy" --pattern corner
    expect_status 2 "config --pattern of neither folder"
    expect_stderr "(nearest: " "config --pattern of neither folder"
    [ -n "$native" ] && [ -n "$(ls "$TMPDIR")" ] && fail "run folders left: $(ls "$TMPDIR")"
    # Interrupted with a pattern by path: the run's folder goes (on Windows,
    # which keeps a loaded plug-in's file, with the next run).
    "$MAGICK" -size 3000x2000 plasma:fractal -seed 7 -depth 8 "PNG24:$scratch/large.png"
    mkdir -p "$scratch/many"
    copies=6
    [ -n "$native" ] && copies=60
    for n in $(seq 1 "$copies"); do ln -f "$scratch/large.png" "$scratch/many/large$n.png"; done
    interrupt_batch "$scratch/many_out" INT 1 --settings "$scratch/s" --pattern "$scratch/mine/corner.bmp"
    [ -z "$native" ] && zq apply "$scratch/in.png" "$scratch/after.png" --settings "$scratch/s" --color 1,2,3
    [ "$(run_folders)" = "$before" ] || fail "run folders left: $(comm -13 <(echo "$before") <(run_folders))"
    ;;

title)
    zq title
    expect_status 0 "title"
    [ "$out" = $'Muster\n1 10' ] || fail "title printed: $out"
    ;;

config_round_trip)
    dir="$scratch/settings"
    record="$dir/zq_mesh.dat"
    zq config --settings "$dir"
    expect_status 0 "config without a file"
    expect_stdout "pattern: mesh1.bmp" "defaults"
    expect_stdout "color: 0,0,0" "defaults"
    grep -qF "(no file yet: defaults)" <<<"$out" || fail "missing file not told: $out"
    expect_no_file "$dir" "showing the settings"

    zq config --settings "$dir" --pattern abc.bmp --color 1,2,255 --force
    expect_status 0 "config writing"
    [ "$(stat -c %s "$record")" = 272 ] || fail "settings file is not 272 bytes"
    [ "$(od -An -tu4 -N16 "$record" | tr -s ' ')" = " 1 2 255 0" ] ||
        fail "colour and reserved word: $(od -An -tu4 -N16 "$record")"
    [ "$(od -An -c -j16 -N8 "$record" | tr -d ' ')" = 'abc.bmp\0' ] ||
        fail "pattern name: $(od -An -c -j16 -N8 "$record")"
    zq config --settings "$dir"
    expect_stdout "pattern: abc.bmp" "reading back"
    expect_stdout "color: 1,2,255" "reading back"

    # A file of another origin keeps every byte the command does not set.
    foreign_settings "$record" long_pattern_name.bmp
    cp "$record" "$scratch/before"
    zq config --settings "$dir" --color 7,8,9
    expect_status 0 "config --color"
    [ "$(od -An -tu4 -N12 "$record" | tr -s ' ')" = " 7 8 9" ] || fail "colour not written"
    cmp -s <(tail -c +13 "$record") <(tail -c +13 "$scratch/before") ||
        fail "config --color changed bytes 12 to 271"
    zq config --settings "$dir" --pattern x.bmp --force
    expect_status 0 "config --pattern"
    [ "$(od -An -c -j16 -N6 "$record" | tr -d ' ')" = 'x.bmp\0' ] || fail "short name not written"
    cmp -s <(head -c 16 "$record") <(printf '\x07\0\0\0\x08\0\0\0\x09\0\0\0\xef\xbe\xad\xde') ||
        fail "config --pattern changed the colour or the reserved word"
    cmp -s <(tail -c +23 "$record") <(tail -c +23 "$scratch/before") ||
        fail "config --pattern changed the bytes after the name"
    ;;

errors_usage)
    usage_case() {
        local what=$1
        shift
        zq "$@"
        expect_status 2 "$what"
        expect_stderr "usage:" "$what"
    }
    usage_case "no command"
    usage_case "unknown command" frobnicate
    usage_case "apply with one file" apply only.png
    usage_case "apply with three files" apply a.png b.png c.png
    usage_case "unknown option" title --bogus
    usage_case "option of another command" title --settings "$scratch"
    usage_case "option without value" apply a.png b.png --plugin
    usage_case "option given twice" config --color 1,2,3 --color 1,2,3
    usage_case "component above 255" config --color 256,0,0
    usage_case "two components" config --color 1,2
    usage_case "negative component" config --color -1,0,0
    usage_case "pattern with a folder" config --pattern ../elsewhere.bmp
    # Natively a backslash is part of a name (see config_pattern_check).
    [ -z "$native" ] && usage_case "pattern with a backslash" config --pattern 'sub\name.bmp'
    usage_case "pattern too long" config --pattern "$(head -c 256 /dev/zero | tr '\0' a).bmp"
    for threads in 0 1025 -1 4x ""; do
        usage_case "--threads '$threads'" apply a.png b.png --threads "$threads"
        expect_stderr "--threads wants a whole number from 1 to 1024" "--threads '$threads'"
    done
    usage_case "--threads on another command" title --threads 2
    expect_no_file "$scratch/zq_mesh.dat" "usage errors"
    ;;

errors_images)
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern"
    make_source "$scratch/in.png"
    # Input: status 3, and no output.
    zq apply "$scratch/absent.png" "$scratch/out.png" --settings "$scratch/settings"
    expect_status 3 "missing input"
    expect_stderr "cannot read the input image" "missing input"
    expect_stderr "file not found" "missing input"
    echo "not an image" >"$scratch/text.png"
    zq apply "$scratch/text.png" "$scratch/out.png" --settings "$scratch/settings"
    expect_status 3 "text as input"
    expect_stderr "cannot read the input image" "text as input"
    expect_no_file "$scratch/out.png" "input errors"
    # Output: status 4, found before any work (no progress bar).
    zq apply "$scratch/in.png" "$scratch/out.gif" --settings "$scratch/settings" --progress
    expect_status 4 "unsupported output format"
    expect_stderr "use a name ending in .png, .bmp, .jpg, .jpeg, .tif or .tiff" "unsupported output format"
    grep -qF '%' <<<"$err" && fail "work was done for an unsupported output format"
    zq apply "$scratch/in.png" "$scratch/no/such/folder/out.png" --settings "$scratch/settings"
    expect_status 4 "missing output folder"
    expect_stderr "its folder does not exist" "missing output folder"
    echo "keep me" >"$scratch/locked.png"
    chmod a-w "$scratch/locked.png"
    zq apply "$scratch/in.png" "$scratch/locked.png" --settings "$scratch/settings"
    expect_status 4 "read-only output"
    expect_stderr "read-only" "read-only output"
    [ "$(cat "$scratch/locked.png")" = "keep me" ] || fail "read-only output was changed"
    left=$(ls "$scratch" | grep -v -e '^in.png$' -e '^text.png$' -e '^locked.png$' -e '^settings$' \
        -e '^stdout$' -e '^stderr$')
    [ -z "$left" ] || fail "files left behind: $left"
    ;;

errors_plugin)
    make_source "$scratch/in.png"
    zq title --plugin "$scratch/absent/$plugin_name"
    expect_status 6 "missing plug-in"
    expect_stderr "plug-in not found" "missing plug-in"
    expect_stderr "absent$sep$plugin_name" "missing plug-in"
    echo "not a DLL" >"$scratch/fake.dll"
    zq apply "$scratch/in.png" "$scratch/out.png" --plugin "$scratch/fake.dll" --settings "$scratch/s"
    expect_status 6 "plug-in that is no DLL"
    expect_stderr "cannot load the plug-in" "plug-in that is no DLL"
    # A DLL without the exports: each command names the one it needs (the
    # native host has no dialog to ask for, see native_options).
    stub_rows=("title FilterGetTitle" "apply FilterProc")
    [ -z "$native" ] && stub_rows+=("options FilterOption")
    for row in "${stub_rows[@]}"; do
        command=${row% *}
        export_name=${row#* }
        arguments=("$command" --plugin "$ZQ_STUB_PLUGIN")
        [ "$command" = apply ] && arguments+=("$scratch/in.png" "$scratch/out.png")
        zq "${arguments[@]}"
        expect_status 7 "$command with the stub"
        expect_stderr "has no export $export_name." "$command with the stub"
    done
    expect_no_file "$scratch/out.png" "plug-in errors"
    ;;

errors_filter)
    # The plug-in refuses to run without its pattern; the host names it.
    make_source "$scratch/in.png"
    make_pattern broken -size 1x1 xc:white
    printf 'BM not really a bitmap' >"$patterns_dir/$pattern"
    for name in "${pattern_prefix}absent.bmp" "$pattern"; do
        zq config --settings "$scratch/settings" --pattern "$name" --force
        zq apply "$scratch/in.png" "$scratch/out.png" --settings "$scratch/settings"
        expect_status 8 "pattern $name"
        expect_stderr "pattern missing or unreadable: '$name'" "pattern $name"
        expect_no_file "$scratch/out.png" "pattern $name"
    done
    # A stored name that leads out of the pattern folder to a readable
    # pattern (back into it, here) is a missing pattern, as the dialog never
    # stores one.
    make_mesh_pattern mesh
    mkdir -p "$scratch/escape"
    foreign_settings "$scratch/escape/zq_mesh.dat" "..${sep}zq_mesh${sep}$pattern"
    # From the pattern folder, where the name also leads to the pattern as a
    # path of the current folder.
    (
        cd "$patterns_dir" || exit 1
        zq apply "$scratch/in.png" "$scratch/out.png" --settings "$scratch/escape"
        expect_status 8 "a stored name with a folder part"
        expect_stderr "pattern missing or unreadable: '..${sep}zq_mesh${sep}$pattern'" "a stored name with a folder part"
        [ "$failures" -eq 0 ]
    ) || failures=$((failures + 1))
    expect_no_file "$scratch/out.png" "a stored name with a folder part"
    ;;

errors_settings)
    touch "$scratch/plain_file"
    zq config --settings "$scratch/plain_file" --color 1,1,1
    expect_status 10 "settings folder that is a file"
    expect_stderr "is a file" "settings folder that is a file"
    zq config --settings "$scratch/s" --color 5,5,5
    chmod a-w "$scratch/s/zq_mesh.dat"
    cp "$scratch/s/zq_mesh.dat" "$scratch/before"
    zq config --settings "$scratch/s" --color 6,6,6
    expect_status 10 "read-only settings file"
    expect_stderr "cannot write the settings file" "read-only settings file"
    expect_stderr "it is read-only" "read-only settings file"
    cmp -s "$scratch/s/zq_mesh.dat" "$scratch/before" || fail "read-only settings file was changed"
    # No file yet, in a folder where none can be made (not even by root): the
    # folder is the reason, not a read-only file.
    zq config --settings /proc --color 6,6,6
    expect_status 10 "settings folder that takes no files"
    expect_stderr "the folder is not writable" "settings folder that takes no files"
    grep -qF "read-only" <<<"$err" && fail "a missing settings file was called read-only: $err"
    ;;

apply_batch)
    # Three files with an unreadable one in the middle: two written, one
    # reported, and the exit status says not all went well.
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern" --color 250,20,90
    mkdir -p "$scratch/in"
    make_source "$scratch/in/first.png"
    make_unreadable "$scratch/in/second.png"
    "$MAGICK" "$scratch/in/first.png" -flop "BMP3:$scratch/in/third.bmp"
    # One file after another (-j 1): each file's line before its own bar.
    zq apply "$scratch/in/first.png" "$scratch/in/second.png" "$scratch/in/third.bmp" \
        --out-dir "$scratch/out" --settings "$scratch/settings" --progress -j 1
    expect_status 3 "batch with an unreadable file"
    for line in "[1/3] $scratch/in/first.png -> $scratch/out/first.png" \
        "[2/3] $scratch/in/second.png -> $scratch/out/second.png" \
        "[3/3] $scratch/in/third.bmp -> $scratch/out/third.bmp" "2 written, 1 failed"; do
        grep -qxF -- "$line" <<<"$err" || fail "batch: stderr lacks the line '$line'; it was: $err"
    done
    [ "$(grep -c "cannot read the input image" <<<"$err")" = 1 ] || fail "batch: the failure is not told once: $err"
    expect_stderr "second.png" "batch"
    [ "$(grep -c '] 100%' <<<"$err")" = 2 ] || fail "batch: not two finished progress bars: $err"
    for name in first.png third.bmp; do
        expected_image "$scratch/in/$name" "$patterns_dir/$pattern" 250,20,90 "$scratch/expected_$name.png"
        same_pixels "$scratch/out/$name" "$scratch/expected_$name.png" "batch output $name"
    done
    "$IDENTIFY" -format '%m' "$scratch/out/third.bmp" | grep -qx 'BMP3\?' || fail "third.bmp kept no BMP format"
    [ "$(ls "$scratch/out" | tr '\n' ' ')" = "first.png third.bmp " ] || fail "batch wrote: $(ls "$scratch/out")"

    # --stop-on-error ends at the failure; --format names the outputs' format.
    zq apply "$scratch/in/first.png" "$scratch/in/second.png" "$scratch/in/third.bmp" \
        --out-dir "$scratch/stopped" --format tif --stop-on-error --settings "$scratch/settings" --jobs=1
    expect_status 3 "batch with --stop-on-error"
    grep -qxF "1 written, 1 failed, 1 not started" <<<"$err" || fail "stopped batch summary: $err"
    [ "$(ls "$scratch/stopped" | tr '\n' ' ')" = "first.tif " ] || fail "stopped batch wrote: $(ls "$scratch/stopped")"
    "$IDENTIFY" -format '%m' "$scratch/stopped/first.tif" | grep -qx TIFF || fail "first.tif is no TIFF file"
    same_pixels "$scratch/stopped/first.tif" "$scratch/expected_first.png.png" "--format tif"

    # All well: status 0.
    zq apply "$scratch/in/first.png" "$scratch/in/third.bmp" --out-dir "$scratch/all" --settings "$scratch/settings"
    expect_status 0 "batch without failures"
    grep -qxF "2 written, 0 failed" <<<"$err" || fail "batch summary: $err"

    # Into a log: a line per file once it is done, after the error of one
    # that failed; with -q the error and the summary alone.
    zq apply "$scratch/in/first.png" "$scratch/in/second.png" "$scratch/in/third.bmp" --out-dir "$scratch/log" \
        --settings "$scratch/settings" -j1
    expect_status 3 "batch into a log"
    read_error=$(log_text | grep -F "cannot read the input image")
    expected_log="[1/3] $scratch/in/first.png -> $scratch/log/first.png
$read_error
[2/3] $scratch/in/second.png -> $scratch/log/second.png: failed
[3/3] $scratch/in/third.bmp -> $scratch/log/third.bmp
2 written, 1 failed"
    [ "$(log_text)" = "$expected_log" ] || fail "batch into a log wrote: $(log_text)"
    zq apply "$scratch/in/first.png" "$scratch/in/second.png" "$scratch/in/third.bmp" --out-dir "$scratch/quiet" \
        --settings "$scratch/settings" -q
    expect_status 3 "batch with -q"
    [ "$(log_text)" = "$read_error
2 written, 1 failed" ] || fail "batch with -q wrote: $(log_text)"
    ;;

apply_jobs)
    # -j N: the files of a batch at once. The outputs are those of one file
    # after another, byte for byte; each file's lines come whole, counted as
    # the files finish; the status is the first failed file's in input order.
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern" --color 200,40,10
    mkdir -p "$scratch/in"
    # Mixed formats, each big enough to be in flight with the others: PNG (8
    # and 16 bits, alpha), JPEG, BMP, TIFF, all noisy.
    "$MAGICK" -size 900x700 -seed 3 plasma:fractal -attenuate 0.3 +noise Gaussian -depth 8 "PNG24:$scratch/noisy.png"
    "$MAGICK" "$scratch/noisy.png" -quality 90 "JPEG:$scratch/in/a.jpg"
    "$MAGICK" "$scratch/noisy.png" -flop "BMP3:$scratch/in/b.bmp"
    "$MAGICK" "$scratch/noisy.png" -depth 16 "PNG48:$scratch/in/c.png"
    "$MAGICK" "$scratch/noisy.png" -flip -compress lzw "TIFF:$scratch/in/d.tif"
    "$MAGICK" "$scratch/noisy.png" -alpha set -channel A -evaluate set 60% +channel "PNG32:$scratch/in/e.png"
    "$MAGICK" "$scratch/noisy.png" -rotate 90 -quality 80 "JPEG:$scratch/in/f.jpg"
    # 1: the same bytes at -j 4 as at -j 1, in each input's own format and
    # through the banded writers (PNG and JPEG, whose bands share the pool).
    for format in own png jpg; do
        options=()
        [ "$format" = own ] || options=(--format "$format")
        for jobs in 1 4; do
            zq apply "$scratch/in/*" --out-dir "$scratch/$format$jobs" "${options[@]}" -j "$jobs" \
                --settings "$scratch/settings"
            expect_status 0 "-j $jobs, $format"
        done
        [ "$(ls "$scratch/${format}4" | wc -l)" = 6 ] || fail "-j 4, $format wrote: $(ls "$scratch/${format}4")"
        for output in "$scratch/${format}1"/*; do
            cmp -s "$output" "$scratch/${format}4/${output##*/}" || fail "-j 4 and -j 1 differ: ${format}/${output##*/}"
        done
    done
    expected_image "$scratch/in/b.bmp" "$patterns_dir/$pattern" 200,40,10 "$scratch/expected_b.png"
    same_pixels "$scratch/own4/b.bmp" "$scratch/expected_b.png" "-j 4 output b.bmp"

    # 2: into a log, each file's note right above its own line; every
    # count from 1 to 6 once, in order, each on a line of its own.
    zq apply "$scratch/in/*" --out-dir "$scratch/log" --format jpg --jobs 3 --settings "$scratch/settings"
    expect_status 0 "-j 3 into a log"
    [ "$(log_text | grep -c '^\[')" = 6 ] || fail "-j 3: not six file lines: $(log_text)"
    [ "$(log_text | grep -o '^\[[0-9]*/6\]' | tr '\n' ' ')" = "[1/6] [2/6] [3/6] [4/6] [5/6] [6/6] " ] ||
        fail "-j 3 counted: $(log_text)"
    for name in c e; do
        note_line=$(log_text | grep -n "^zqhost: '$scratch/log/$name.jpg': JPEG holds no" | cut -d: -f1)
        file_line=$(log_text | grep -n "^\[[0-9]/6\] $scratch/in/$name.png -> $scratch/log/$name.jpg\$" | cut -d: -f1)
        [ -n "$note_line" ] && [ "$file_line" = $((note_line + 1)) ] || fail "-j 3: $name's note is not above its line: $(log_text)"
    done
    [ "$(log_text | tail -1)" = "6 written, 0 failed" ] || fail "-j 3 summary: $(log_text)"

    # 3: a file early in the list failing late (a PNG cut short: status 3)
    # and one late in the list failing at once (its output is a folder:
    # status 4): the status is the early one's, whichever came first.
    "$MAGICK" -size 2400x1800 -seed 5 plasma:fractal +noise Gaussian -depth 8 "PNG24:$scratch/big.png"
    mkdir -p "$scratch/mixed" "$scratch/mixed_out/z_late.png"
    head -c $(($(stat -c %s "$scratch/big.png") * 9 / 10)) "$scratch/big.png" >"$scratch/mixed/a_cut.png"
    cp "$scratch/in/b.bmp" "$scratch/mixed/b.bmp"
    cp "$scratch/in/c.png" "$scratch/mixed/z_late.png"
    for jobs in 1 3; do
        zq apply "$scratch/mixed/*" --out-dir "$scratch/mixed_out" -j "$jobs" --settings "$scratch/settings"
        expect_status 3 "-j $jobs: the first failed file in input order"
        expect_stderr "cannot read the input image '$scratch/mixed/a_cut.png'" "-j $jobs, cut short"
        expect_stderr "cannot write the output image '$scratch/mixed_out/z_late.png'" "-j $jobs, output a folder"
        grep -qxF "1 written, 2 failed" <<<"$(log_text)" || fail "-j $jobs summary: $(log_text)"
    done
    [ "$(log_text | grep -o ': failed$' -c)" = 2 ] || fail "-j 3: not two failed files: $(log_text)"
    late=$(log_text | grep -n 'z_late.png: failed$' | cut -d: -f1)
    cut=$(log_text | grep -n 'a_cut.png: failed$' | cut -d: -f1)
    [ "$late" -lt "$cut" ] || fail "-j 3: the late file did not finish first: $(log_text)"

    # 4: a filter that cannot start stops the batch once, as one at a time.
    zq config --settings "$scratch/no_pattern" --pattern zqtest_absent.bmp --force
    zq apply "$scratch/in/*" --out-dir "$scratch/refused" -j 2 --settings "$scratch/no_pattern"
    expect_status 8 "-j 2 with a filter that cannot start"
    [ "$(grep -c "the batch stops here" <<<"$err")" = 1 ] || fail "-j 2, refused: not one stop: $err"
    grep -qE "^0 written, [12] failed, [45] not started$" <<<"$(log_text)" || fail "-j 2, refused: $(log_text)"

    # 5: with the bar, one bar for the whole batch, the file lines above it.
    zq apply "$scratch/in/*" --out-dir "$scratch/bar" -j 2 --progress --settings "$scratch/settings"
    expect_status 0 "-j 2 --progress"
    grep -qE '^\[#+\] 100% 6/6 files *$' <<<"$err" || fail "-j 2 --progress: no bar of the batch: $err"
    [ "$(grep -c '^\[[0-9]/6\] ' <<<"$err")" = 6 ] || fail "-j 2 --progress: not six file lines: $err"
    grep -qE '^\[[#.]+\] +[0-9]+%$' <<<"$err" && fail "-j 2 --progress drew a file's own bar: $err"

    # 6: the number is checked: 1 to 1024, joined or not.
    for value in 0 -1 x 1025 2.5; do
        zq apply "$scratch/in/*" --out-dir "$scratch/none" -j "$value" --settings "$scratch/settings"
        expect_status 2 "-j $value"
        expect_stderr "--jobs wants a whole number from 1 to 1024, not '$value'." "-j $value"
        expect_one_error_line "-j $value"
    done
    expect_no_file "$scratch/none" "refused -j"
    zq apply "$scratch/in/a.jpg" "$scratch/in/b.bmp" --out-dir "$scratch/joined" -j2 --settings "$scratch/settings"
    expect_status 0 "-j2"
    zq apply "$scratch/in/a.jpg" "$scratch/single.png" --jobs=8 --settings "$scratch/settings"
    expect_status 0 "--jobs=8 with one file"
    ;;

apply_wildcards)
    # zqhost expands * and ? in file names itself, files only, sorted by name.
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern" --color 0,0,255
    mkdir -p "$scratch/in/folder.png"
    for name in b1.png a2.PNG c.png; do make_source "$scratch/in/$name"; done
    echo "notes" >"$scratch/in/notes.txt"
    make_source "$scratch/in/.hidden.png"
    zq apply "$scratch/in/*.png" --out-dir "$scratch/out" --settings "$scratch/settings" -j 1
    expect_status 0 "apply in/*.png"
    order=$(grep -o '^\[[0-9]/[0-9]\] [^ ]*' <<<"$err" | tr '\n' ' ')
    [ "$order" = "[1/3] $scratch/in/a2.PNG [2/3] $scratch/in/b1.png [3/3] $scratch/in/c.png " ] ||
        fail "in/*.png expanded to: $order"
    [ "$(ls "$scratch/out" | tr '\n' ' ')" = "a2.PNG b1.png c.png " ] || fail "in/*.png wrote: $(ls "$scratch/out")"
    expected_image "$scratch/in/c.png" "$patterns_dir/$pattern" 0,0,255 "$scratch/expected.png"
    same_pixels "$scratch/out/a2.PNG" "$scratch/expected.png" "wildcard output"
    # '?' and letter case; with one match the single form takes it.
    zq apply "$scratch/in/?1.PNG" "$scratch/single.bmp" --settings "$scratch/settings"
    expect_status 0 "apply ?1.PNG OUT"
    same_pixels "$scratch/single.bmp" "$scratch/expected.png" "single form with a wildcard"
    # More than one match needs --out-dir; none at all is an input error.
    zq apply "$scratch/in/*.png" "$scratch/single.png" --settings "$scratch/settings"
    expect_status 2 "several matches without --out-dir"
    expect_stderr "matches 3 files" "several matches without --out-dir"
    zq apply "$scratch/in/*.jpg" --out-dir "$scratch/none" --settings "$scratch/settings"
    expect_status 3 "wildcard without a match"
    expect_stderr "no file matches '$scratch/in/*.jpg'" "wildcard without a match"
    zq apply "$scratch/i*/c.png" --out-dir "$scratch/none" --settings "$scratch/settings"
    expect_status 2 "wildcard in a folder"
    expect_stderr "wildcards go in the file name only" "wildcard in a folder"
    zq apply "$scratch/absent/*.png" --out-dir "$scratch/none" --settings "$scratch/settings"
    expect_status 3 "wildcard in a missing folder"
    expect_stderr "does not exist" "wildcard in a missing folder"
    expect_no_file "$scratch/none" "refused batches"
    ;;

apply_out_dir)
    # A missing output folder is made, with the folders above it.
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern"
    make_source "$scratch/in.png"
    zq apply "$scratch/in.png" --out-dir "$scratch/new/deeper" --settings "$scratch/settings"
    expect_status 0 "missing output folder"
    expected_image "$scratch/in.png" "$patterns_dir/$pattern" 0,0,0 "$scratch/expected.png"
    same_pixels "$scratch/new/deeper/in.png" "$scratch/expected.png" "output in a new folder"
    # An output "folder" that is a file is refused before any work.
    # An output "folder" that is a file is refused before any work, also when
    # it is written with a trailing slash.
    echo "a file" >"$scratch/plain"
    for out_dir in "$scratch/plain" "$scratch/plain/"; do
        zq apply "$scratch/in.png" --out-dir "$out_dir" --settings "$scratch/settings" --progress
        expect_status 4 "output folder that is a file: $out_dir"
        expect_stderr "is a file" "output folder that is a file: $out_dir"
        grep -qF '%' <<<"$err" && fail "work was done for an output folder that is a file: $out_dir"
    done
    [ "$(cat "$scratch/plain")" = "a file" ] || fail "the file taken for an output folder was changed"
    ;;

apply_refusals)
    # Refused before any work: nothing read, nothing written, no folder made.
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern"
    mkdir -p "$scratch/in" "$scratch/x" "$scratch/y"
    make_source "$scratch/in/a.png"
    make_source "$scratch/in/b.png"
    cp "$scratch/in/a.png" "$scratch/before.png"
    # 1: the inputs' own folder (written another way) as the output folder.
    zq apply "$scratch/in/a.png" "$scratch/in/b.png" --out-dir "$scratch/x/../in/" --settings "$scratch/settings"
    expect_status 4 "output over its input"
    expect_stderr "refused before any work: $scratch/x/../in/a.png would be written over the input $scratch/in/a.png" \
        "output over its input"
    cmp -s "$scratch/in/a.png" "$scratch/before.png" || fail "the input was changed"
    # 2: two inputs of one name, from two folders.
    make_source "$scratch/x/same.png"
    make_source "$scratch/y/SAME.png"
    zq apply "$scratch/x/same.png" "$scratch/y/SAME.png" --out-dir "$scratch/out" --settings "$scratch/settings"
    expect_status 4 "two inputs, one output"
    expect_stderr "$scratch/x/same.png and $scratch/y/SAME.png would both be written to $scratch/out/same.png" \
        "two inputs, one output"
    # 3: two formats meeting in one with --format.
    "$MAGICK" "$scratch/in/a.png" "BMP3:$scratch/in/a.bmp"
    zq apply "$scratch/in/a.png" "$scratch/in/a.bmp" --out-dir "$scratch/out" --format jpg --settings "$scratch/settings" \
        --progress
    expect_status 4 "two formats, one output"
    expect_stderr "would both be written to $scratch/out/a.jpg" "two formats, one output"
    grep -qF '%' <<<"$err" && fail "work was done for a refused batch"
    expect_no_file "$scratch/out" "refused batches"
    ;;

apply_run_settings)
    # --pattern and --color: the run's own settings folder in the temporary
    # folder, gone afterwards; the user's settings file keeps every byte.
    # Every run of this kind is in this one case, so that no other case's
    # run folder can come and go while it looks.
    temp_dir=$(run_temp_dir)
    [ -d "$temp_dir" ] || fail "no temporary folder: $temp_dir"
    before=$(run_folders)
    make_mesh_pattern mesh
    user="$scratch/user"
    mkdir -p "$user"
    foreign_settings "$user/zq_mesh.dat" no_such_pattern.bmp
    cp "$user/zq_mesh.dat" "$scratch/user_before"
    make_source "$scratch/in.png"
    zq apply "$scratch/in.png" "$scratch/out.png" --settings "$user" --pattern "$pattern" --color 30,200,40
    expect_status 0 "apply with --pattern and --color"
    expected_image "$scratch/in.png" "$patterns_dir/$pattern" 30,200,40 "$scratch/expected.png"
    same_pixels "$scratch/out.png" "$scratch/expected.png" "--pattern and --color"
    # --color alone takes the pattern from the user's settings; here one that
    # is missing, so the filter cannot start.
    zq apply "$scratch/in.png" "$scratch/failed.png" --settings "$user" --color 1,2,3
    expect_status 8 "apply whose filter cannot start"
    expect_no_file "$scratch/failed.png" "failed run"
    # A pattern that is not in the folder is refused before the run.
    zq apply "$scratch/in.png" "$scratch/failed.png" --settings "$user" --pattern "${pattern_prefix}mesk.bmp"
    expect_status 2 "apply --pattern of a missing file"
    expect_stderr "no pattern file '${pattern_prefix}mesk.bmp' in" "apply --pattern of a missing file"
    expect_stderr "$pattern" "apply --pattern of a missing file names the nearest"
    # An unreadable input: a batch that fails after its folder was made.
    make_unreadable "$scratch/bad.png"
    zq apply "$scratch/bad.png" "$scratch/in.png" --out-dir "$scratch/out_dir" --settings "$user" --color 9,9,9 \
        --pattern "$pattern"
    expect_status 3 "batch with --color and a failure"
    cmp -s "$user/zq_mesh.dat" "$scratch/user_before" || fail "the user's settings file was changed"
    [ "$(ls "$user")" = zq_mesh.dat ] || fail "files beside the user's settings: $(ls "$user")"
    [ "$(run_folders)" = "$before" ] || fail "run folders left behind: $(comm -13 <(echo "$before") <(run_folders))"

    # Ctrl+C while a batch runs: the run folder goes too, and the status
    # says the run was stopped, with or without a run folder.
    "$MAGICK" -size 3000x2000 plasma:fractal -seed 7 -depth 8 "PNG24:$scratch/large.png"
    # Enough files that the batch is still running when the signal comes; the
    # native host takes a tenth of the time a file.
    mkdir -p "$scratch/many"
    copies=6
    [ -n "$native" ] && copies=60
    for n in $(seq 1 "$copies"); do ln -f "$scratch/large.png" "$scratch/many/large$n.png"; done
    interrupt_batch "$scratch/many_out" INT 1 --settings "$user" --color 5,6,7 --pattern "$pattern"
    [ "$(run_folders)" = "$before" ] || fail "run folder left after Ctrl+C: $(comm -13 <(echo "$before") <(run_folders))"
    # Natively SIGTERM ends a run as Ctrl+C does.
    stop_signal=INT
    [ -n "$native" ] && stop_signal=TERM
    interrupt_batch "$scratch/plain_out" "$stop_signal" 1 --settings "$scratch/plain_settings"
    # Several files at once: every one at work leaves its old file and no
    # temporary one.
    interrupt_batch "$scratch/jobs_out" INT 3 --settings "$scratch/plain_settings"
    cmp -s "$user/zq_mesh.dat" "$scratch/user_before" || fail "the user's settings file was changed"
    if [ -n "$native" ]; then
        # Started with SIGINT ignored (a plain background command), as under
        # nohup for SIGHUP: it stays ignored, and the batch runs to its end.
        mkdir -p "$scratch/few"
        for n in 1 2 3 4; do ln -f "$scratch/large.png" "$scratch/few/large$n.png"; done
        "$ZQHOST" apply "$scratch/few/*.png" --out-dir "$scratch/few_out" --settings "$scratch/plain_settings" \
            >"$scratch/stdout" 2>"$scratch/stderr" &
        ignoring=$!
        for _ in $(seq 1 600); do grep -qF '[1/' "$scratch/stderr" && break; sleep 0.05; done
        kill -INT "$ignoring"
        wait "$ignoring"
        status=$?
        err=$(tr '\r' '\n' <"$scratch/stderr")
        expect_status 0 "a batch that ignores SIGINT"
        grep -qxF "4 written, 0 failed" <<<"$err" || fail "a batch that ignores SIGINT: $err"
    fi
    ;;

patterns_listing)
    # As the dialog lists them, each with what the plug-in makes of it; a
    # hostile file is marked with its reason, never a crash.
    make_plugin_copy plugin
    cp "$ZQ_PLUGIN_DIR/zq_mesh/mesh1.bmp" "$ZQ_PLUGIN_DIR/zq_mesh/dots2.bmp" "$copy_patterns/"
    "$MAGICK" -size 5x3 xc:white -fill black -draw 'point 0,0' -type truecolor "BMP3:$copy_patterns/deep.bmp"
    # A 12-byte core header, padded to the length of the 40-byte one.
    {
        printf 'BM\0\0\0\0\0\0\0\0\x36\0\0\0\x0c\0\0\0\x01\0\x01\0\x01\0\x18\0'
        head -c 31 /dev/zero
    } >"$copy_patterns/core_header.bmp"
    head -c 60 "$copy_patterns/deep.bmp" >"$copy_patterns/cut.bmp"
    mkdir -p "$copy_patterns/folder.bmp"
    zq config --settings "$scratch/settings" --pattern dots2.bmp --plugin "$plugin_copy"
    zq patterns --plugin "$plugin_copy" --settings "$scratch/settings"
    expect_status 0 "patterns"
    listing=$out
    [ "$(grep -c '\.bmp' <<<"$listing")" = 6 ] || fail "patterns did not list six names: $listing"
    # Sizes, depths and ink shares against ImageMagick's reading of the files.
    for name in mesh1.bmp dots2.bmp deep.bmp; do
        file="$copy_patterns/$name"
        line=$(grep -F " $name " <<<"$listing")
        size=$("$IDENTIFY" -format '%w x %h' "$file")
        ink=$("$MAGICK" "$file" -channel B -separate +channel -threshold 0 -negate -format '%[fx:mean*100]' info:)
        ink=$(printf '%.1f%%' "$ink")
        grep -qF "$size" <<<"$line" || fail "$name: size $size not in '$line'"
        grep -qF " $ink" <<<"$line" || fail "$name: ink $ink not in '$line'"
    done
    grep -F " deep.bmp " <<<"$listing" | grep -qE ' 24 ' || fail "deep.bmp: not 24 bits: $listing"
    grep -F " mesh1.bmp " <<<"$listing" | grep -qE '  1 ' || fail "mesh1.bmp: not 1 bit: $listing"
    grep -q '^\* dots2\.bmp ' <<<"$listing" || fail "the selected pattern is not marked: $listing"
    [ "$(grep -c '^\*' <<<"$listing")" = 2 ] || fail "more than one pattern marked: $listing"
    for row in "core_header.bmp|the header is not the 40-byte form" "cut.bmp|the file is shorter than its header says" \
        "folder.bmp|not a regular file: it is a folder"; do
        grep -F " ${row%%|*} " <<<"$listing" | grep -qF "unreadable: ${row#*|}" ||
            fail "${row%%|*} not marked unreadable with '${row#*|}': $listing"
    done
    # The run agrees: a file marked unreadable does not let the filter start.
    make_source "$scratch/in.png"
    zq config --settings "$scratch/settings" --pattern core_header.bmp --plugin "$plugin_copy"
    zq apply "$scratch/in.png" "$scratch/out.png" --plugin "$plugin_copy" --settings "$scratch/settings"
    expect_status 8 "apply with the hostile pattern"
    # Without pattern files: the folder is named, status 9.
    make_plugin_copy empty
    zq patterns --plugin "$plugin_copy" --settings "$scratch/settings"
    expect_status 9 "patterns without files"
    expect_stderr "empty${sep}zq_mesh$sep" "patterns without files"
    ;;

hostile_pattern_entries)
    # The hostile pattern table (fuzz/hostile_patterns.h) in a pattern folder
    # of its own, each entry with what `patterns` must show: read, or why not,
    # naming what an entry that is no file is. config --pattern and apply name
    # it too. Nothing may wait (a FIFO without a writer: ctest's timeout is the
    # hang check) or read what no header asks for (the sparse files of 2 GiB,
    # under an address-space limit that reading one whole would pass).
    make_plugin_copy plugin
    "$ZQ_HOSTILE_FILES" "$copy_patterns" >"$scratch/manifest" || fail "make-hostile-files"
    limit=()
    if [ -n "$native" ]; then
        [ "${ZQ_SANITIZED:-OFF}" = ON ] || limit=(prlimit --as=$((1 << 30)))
    elif "$ZQ_OBJDUMP" -f "$ZQHOST" | grep -q x86-64; then
        # Wine's own 64-bit process takes up to 2 GiB of addresses; a 32-bit
        # one cannot hold 2 GiB at all, which is limit enough.
        limit=(prlimit --as=$((3 << 30)))
    fi
    zqhost_launcher=("${limit[@]}" "${zqhost_launcher[@]}")
    zq patterns --plugin "$plugin_copy" --settings "$scratch/settings"
    expect_status 0 "patterns"
    listing=$out
    mkdir -p "$scratch/runs"
    make_source "$scratch/in.png"
    while IFS=$'\t' read -r name form natively on_windows; do
        expected=$natively
        [ -z "$native" ] && expected=$on_windows
        line=$(grep -F " $name " <<<"$listing")
        case "$expected" in
        "not listed") [ -z "$line" ] || fail "$name: listed: $line" ;;
        read) [ -n "$line" ] && ! grep -qF unreadable <<<"$line" || fail "$name: not listed as read: '$line'" ;;
        *) grep -qF "$expected" <<<"$line" || fail "$name: not listed as '$expected': '$line'" ;;
        esac
        [ "$form" = bytes ] && continue
        # What an entry that is no file is, config --pattern names; a file is
        # taken whatever it holds. Wine shows no link that leads nowhere.
        zq config --pattern "$name" --plugin "$plugin_copy" --settings "$scratch/runs/$name"
        case "$form:$expected" in
        sparse:*) expect_status 0 "config --pattern $name" ;;
        *:"not listed")
            # Wine finds no file there (a link to nothing) or cannot open it (a loop).
            expect_status 2 "config --pattern $name"
            expect_stderr "'$name' in " "config --pattern $name"
            ;;
        *)
            expect_status 2 "config --pattern $name"
            expect_stderr "'$name' in " "config --pattern $name"
            expect_stderr "is no pattern file: ${expected#unreadable: }; --force" "config --pattern $name"
            ;;
        esac
        zq config --pattern "$name" --force --plugin "$plugin_copy" --settings "$scratch/runs/$name"
        zq apply "$scratch/in.png" "$scratch/runs/$name.png" --plugin "$plugin_copy" --settings "$scratch/runs/$name" \
            --threads 1
        if [ "$expected" = read ]; then
            expect_status 0 "apply with $name"
        else
            expect_status 8 "apply with $name"
            [ "$expected" = "not listed" ] || expect_stderr "'$name': ${expected#unreadable: } (looked for in" "$name"
            expect_no_file "$scratch/runs/$name.png" "apply with $name"
        fi
    done <"$scratch/manifest"
    [ "$(grep -c . "$scratch/manifest")" -gt 60 ] || fail "the manifest is short: $(wc -l <"$scratch/manifest") lines"
    ;;

apply_keeps_mode)
    # An output that replaces a file keeps who may read and write it (and,
    # natively as root, its owner); a hard link to the old file keeps the old
    # content, the new file being another. On Windows the file keeps its access
    # list, which Wine maps from the Linux mode and back lossily (the owner's
    # rights go to the group too, and read brings execute): there a private
    # file stays closed to others, which is what it can show.
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern" --color 9,9,9
    make_source "$scratch/in.png"
    for mode in 600 640 604; do
        output="$scratch/out_$mode.png"
        echo "old content" >"$output"
        chmod "$mode" "$output"
        ln -f "$output" "$scratch/link_$mode.png"
        zq apply "$scratch/in.png" "$output" --settings "$scratch/settings"
        expect_status 0 "apply over a $mode file"
        now=$(stat -c %a "$output")
        if [ -n "$native" ]; then
            [ "$now" = "$mode" ] || fail "a $mode file came back $now"
        elif [ "$mode" = 604 ]; then
            [ "${now:2:1}" = 4 ] || fail "a $mode file came back $now"
        else
            [ "${now:2:1}" = 0 ] && [ "${now:0:1}" -ge 6 ] || fail "a $mode file came back $now"
        fi
        [ "$(cat "$scratch/link_$mode.png")" = "old content" ] || fail "the hard link to the $mode file changed"
    done
    if [ -n "$native" ] && [ "$(id -u)" = 0 ]; then
        chown nobody:nogroup "$scratch/out_600.png"
        zq apply "$scratch/in.png" "$scratch/out_600.png" --settings "$scratch/settings"
        expect_status 0 "apply over a file of nobody's"
        [ "$(stat -c '%U:%G %a' "$scratch/out_600.png")" = "nobody:nogroup 600" ] ||
            fail "a file of nobody's came back $(stat -c '%U:%G %a' "$scratch/out_600.png")"
    fi
    ;;

errors_crash)
    # A plug-in that faults halfway down the rows, the output being written:
    # the program says it crashed, ends with a status that is not 0 (natively
    # the signal's; on Windows the exception's code, of which Wine passes the
    # low byte), and leaves the old output as it was and no temporary file.
    make_source "$scratch/in.png"
    mkdir -p "$scratch/crash" "$scratch/out"
    echo crash >"$scratch/crash/script.txt"
    for output in out.png out.bmp; do
        echo "old content" >"$scratch/out/$output"
        zq apply "$scratch/in.png" "$scratch/out/$output" --plugin "$ZQ_SCRIPTED_PLUGIN" --settings "$scratch/crash"
        [ "$status" -ne 0 ] || fail "a crash to $output ended with status 0"
        expect_stderr "zqhost: crashed (" "crash to $output"
        [ "$(cat "$scratch/out/$output")" = "old content" ] || fail "the crash changed the old $output"
    done
    expect_no_temporary "$scratch/out" "crashes"
    ;;

patterns_sheet)
    # Two shipped patterns on a sheet: each swatch is its pattern tiled in the
    # colour on white, from the swatch's top-left corner, with its name under
    # it. Tiles are 96 pixels square, 16 from the edge and 16 apart, names in
    # an 18-pixel band 4 below the swatch, in the order of the listing.
    make_plugin_copy plugin
    cp "$ZQ_PLUGIN_DIR/zq_mesh/dots2.bmp" "$ZQ_PLUGIN_DIR/zq_mesh/hatch.bmp" "$copy_patterns/"
    zq patterns --plugin "$plugin_copy" --settings "$scratch/settings" --color 200,40,0 --sheet "$scratch/sheet.png"
    expect_status 0 "patterns --sheet"
    [ "$("$IDENTIFY" -format '%wx%h' "$scratch/sheet.png")" = 240x150 ] ||
        fail "sheet size: $("$IDENTIFY" -format '%wx%h' "$scratch/sheet.png")"
    "$MAGICK" -size 96x96 xc:white "PNG24:$scratch/white.png"
    index=0
    for name in $(grep -oE '^[* ] [a-z0-9]+\.bmp' <<<"$out" | cut -c3-); do
        left=$((16 + index * 112))
        "$MAGICK" "$scratch/sheet.png" -crop "96x96+$left+16" +repage "$scratch/swatch_$name.png"
        expected_image "$scratch/white.png" "$copy_patterns/$name" 200,40,0 "$scratch/expected_$name.png"
        same_pixels "$scratch/swatch_$name.png" "$scratch/expected_$name.png" "swatch of $name"
        # The name: some dark pixels in its band, none in the gap above it.
        dark=$("$MAGICK" "$scratch/sheet.png" -crop "112x18+$((left - 8))+116" -colorspace gray -threshold 50% \
            -negate -format '%[fx:mean*w*h]' info:)
        [ "${dark%.*}" -ge 10 ] || fail "no name drawn under $name ($dark dark pixels)"
        index=$((index + 1))
    done
    [ "$index" = 2 ] || fail "patterns listed $index names: $out"
    ;;

config_pattern_check)
    # A --pattern that is not a file in the pattern folder is refused with
    # the nearest names; --force writes it all the same.
    make_plugin_copy plugin
    for name in dots1.bmp dots2.bmp dots3.bmp mesh1.bmp hatch.bmp; do
        cp "$ZQ_PLUGIN_DIR/zq_mesh/$name" "$copy_patterns/"
    done
    zq config --settings "$scratch/settings" --pattern dots9.bmp --plugin "$plugin_copy"
    expect_status 2 "config with a missing pattern"
    [ "$(wc -l <<<"$err")" = 1 ] || fail "the refusal is not one line: $err"
    expect_stderr "zqhost: no pattern file 'dots9.bmp' in " "missing pattern"
    expect_stderr "plugin${sep}zq_mesh$sep (nearest: dots1.bmp, dots2.bmp, dots3.bmp); --force" "missing pattern"
    expect_no_file "$scratch/settings" "refused config"
    zq config --settings "$scratch/settings" --pattern dots9.bmp --plugin "$plugin_copy" --force
    expect_status 0 "config --force"
    expect_stdout "pattern: dots9.bmp" "config --force"
    # A name of a file that is there, in another letter case, is a file there
    # on Windows; natively it is another name, which the library would not find.
    zq config --settings "$scratch/settings" --pattern MESH1.BMP --plugin "$plugin_copy"
    if [ -n "$native" ]; then
        expect_status 2 "config with a pattern in another letter case"
        expect_stderr "(nearest: mesh1.bmp, " "config with a pattern in another letter case"
    else
        expect_status 0 "config with a pattern in another letter case"
    fi
    ;;

help_and_version)
    zq --version
    expect_status 0 "--version"
    version=$(sed -n 's/^project(zq_mesh VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
    [ "$(head -n 1 <<<"$out")" = "zqhost $version" ] || fail "--version printed '$out', not 'zqhost $version' first"
    expect_stdout "Copyright (c) 2026 The ZQ_MESH authors" "--version"
    grep -q "^MIT License: " <<<"$out" || fail "--version names no licence: $out"
    # apply's usage names the formats this build reads and writes, as its
    # messages do (GIF and WebP are told apart but not read).
    zq help apply
    expect_stdout "This build reads PNG, BMP, JPEG or TIFF files and writes .png, .bmp, .jpg, .jpeg, .tif or .tiff." \
        "help apply"
    grep -qiE "gif|webp|anything else" <<<"$out" && fail "help apply names formats it does not read: $out"
    zq help
    expect_status 0 "help"
    for command in apply config patterns options title help; do
        grep -qE "^  $command +[a-z]" <<<"$out" || fail "help lists no line for $command: $out"
    done
    # One command's usage, and a usage error shows that one only.
    zq help patterns
    expect_status 0 "help patterns"
    grep -q "^usage: zqhost patterns" <<<"$out" || fail "help patterns: $out"
    grep -q "zqhost apply" <<<"$out" && fail "help patterns shows apply: $out"
    zq patterns --out-dir x
    expect_status 2 "usage error"
    grep -q "^usage: zqhost patterns" <<<"$err" || fail "usage error without its usage: $err"
    grep -qE "zqhost (apply|config|title|options)" <<<"$err" && fail "usage error shows other commands: $err"
    ;;

exe_imports)
    # zqhost.exe reads and writes images with its own static codec libraries:
    # it imports no system codecs (windowscodecs.dll) and no COM (ole32.dll,
    # oleaut32.dll), only these system DLLs.
    imports=$("$ZQ_OBJDUMP" -p "$ZQHOST" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
    [ -n "$imports" ] || fail "objdump lists no imports of $ZQHOST"
    for dll in $imports; do
        case "$dll" in
        kernel32.dll | user32.dll | gdi32.dll | shell32.dll | msvcrt.dll | advapi32.dll) ;;
        *) fail "zqhost.exe imports $dll" ;;
        esac
    done
    ;;

options_no_patterns)
    # A copy of the plug-in beside which there is no zq_mesh folder.
    mkdir -p "$scratch/lonely"
    cp "$ZQ_PLUGIN_DIR/ZQ_MESH.dll" "$scratch/lonely/"
    zq options --plugin "$scratch/lonely/ZQ_MESH.dll" --settings "$scratch/s"
    expect_status 9 "no patterns"
    expect_stderr "found no pattern files" "no patterns"
    expect_stderr 'lonely\zq_mesh\' "no patterns"
    expect_no_file "$scratch/s/zq_mesh.dat" "no patterns"
    ;;

options_dialog)
    make_mesh_pattern mesh
    # OK saves the settings (here the defaults, there being no file); Cancel saves nothing.
    wine "$ZQ_OPTIONS_DRIVER" ok "$ZQHOST" --settings "$scratch/confirmed" || fail "OK run"
    [ "$(stat -c %s "$scratch/confirmed/zq_mesh.dat" 2>/dev/null)" = 272 ] ||
        fail "OK did not save the settings"
    wine "$ZQ_OPTIONS_DRIVER" cancel "$ZQHOST" --settings "$scratch/cancelled" || fail "Cancel run"
    [ -d "$scratch/cancelled" ] || fail "the settings folder was not created"
    expect_no_file "$scratch/cancelled/zq_mesh.dat" "Cancel"
    ;;

native_options)
    # The set-up dialog is Windows code: one line saying so and status 7 (the
    # library has no FilterOption), before anything is loaded or made.
    zq options --plugin "$scratch/absent/$plugin_name" --settings "$scratch/s"
    expect_status 7 "options"
    expect_one_error_line "options"
    expect_stderr "the set-up dialog needs the Windows build" "options"
    expect_stderr "zqhost config --pattern NAME --color R,G,B" "options"
    expect_no_file "$scratch/s" "options"
    ;;

native_defaults)
    # Settings: $XDG_CONFIG_HOME/zq_mesh/, or ~/.config/zq_mesh/ when it is
    # unset or not absolute; made on first use.
    zq config --pattern dots2.bmp --color 1,2,3
    expect_status 0 "config in the home folder"
    expect_stdout "settings: $HOME/.config/zq_mesh/zq_mesh.dat" "config in the home folder"
    [ "$(stat -c %s "$HOME/.config/zq_mesh/zq_mesh.dat" 2>/dev/null)" = 272 ] || fail "no settings file in ~/.config/zq_mesh"
    make_source "$scratch/in.png"
    zq apply "$scratch/in.png" "$scratch/out.png"
    expect_status 0 "apply with the default settings"
    expected_image "$scratch/in.png" "$patterns_dir/dots2.bmp" 1,2,3 "$scratch/expected.png"
    same_pixels "$scratch/out.png" "$scratch/expected.png" "apply with the default settings"
    XDG_CONFIG_HOME=relative/config zq config
    expect_stdout "settings: $HOME/.config/zq_mesh/zq_mesh.dat" "a relative XDG_CONFIG_HOME"
    export XDG_CONFIG_HOME="$scratch/xdg"
    zq config
    expect_status 0 "config in XDG_CONFIG_HOME"
    expect_stdout "settings: $scratch/xdg/zq_mesh/zq_mesh.dat (no file yet: defaults)" "config in XDG_CONFIG_HOME"
    [ -d "$scratch/xdg/zq_mesh" ] || fail "the default settings folder was not made"
    unset XDG_CONFIG_HOME
    # The plug-in: lib/zq_mesh/libzq_mesh.so under zqhost's prefix when
    # installed so, else libzq_mesh.so beside zqhost; its patterns beside it.
    for layout in "installed bin lib/zq_mesh" "beside bin bin" "lonely bin none"; do
        read -r name program_dir library_dir <<<"$layout"
        root="$scratch/$name"
        mkdir -p "$root/$program_dir"
        cp "$ZQHOST" "$root/$program_dir/zqhost"
        if [ "$library_dir" != none ]; then
            mkdir -p "$root/$library_dir/zq_mesh"
            cp "$ZQ_PLUGIN_DIR/$plugin_name" "$root/$library_dir/"
            cp "$patterns_dir/hatch.bmp" "$root/$library_dir/zq_mesh/$name.bmp"
        fi
        zqhost_program="$root/$program_dir/zqhost"
        if [ "$library_dir" = none ]; then
            zq title
            expect_status 6 "$name: no plug-in"
            expect_stderr "plug-in not found: '$root/$program_dir/$plugin_name'." "$name: no plug-in"
        else
            zq patterns --settings "$scratch/s"
            expect_status 0 "$name: patterns"
            grep -qF "patterns in $root/$library_dir/zq_mesh/" <<<"$out" || fail "$name: not its pattern folder: $out"
            [ "$(grep -c '\.bmp  ' <<<"$out")" = 1 ] && grep -qF " $name.bmp " <<<"$out" ||
                fail "$name: not its own pattern: $out"
        fi
    done
    zqhost_program=$ZQHOST
    # A bare name is the file in the current folder, never one the system's
    # library search finds (here a module without the exports).
    mkdir -p "$scratch/decoy"
    cp "$ZQ_STUB_PLUGIN" "$scratch/decoy/$plugin_name"
    cd "$scratch/beside/bin" || exit 1
    LD_LIBRARY_PATH="$scratch/decoy" zq title --plugin "$plugin_name"
    expect_status 0 "a plug-in given by its bare name"
    [ "$out" = $'Muster\n1 10' ] || fail "a plug-in given by its bare name: $out"
    cd "$scratch" || exit 1
    LD_LIBRARY_PATH="$scratch/decoy" zq title --plugin "$plugin_name"
    expect_status 6 "a bare name not in the current folder"
    ;;

native_streaming)
    # Rows stream from the input through the plug-in into the output: for a
    # tall picture (1024 x 32768, 96 MiB of pixels) the peak resident memory
    # stays a fraction of it, whichever reader and writer (a bound, not a
    # timing). The picture is a noisy square's rows 32 times over, in a BMP
    # header of its own, as ImageMagick refuses pictures that tall.
    make_pattern clear -size 2x2 xc:white -type truecolor
    zq config --settings "$scratch/settings" --pattern "$pattern"
    "$MAGICK" -size 1024x1024 gradient:red-blue -attenuate 0.3 +noise Uniform -depth 8 "BMP3:$scratch/square.bmp" ||
        fail "ImageMagick: square.bmp"
    [ "$(od -An -tu4 -j10 -N4 "$scratch/square.bmp" | tr -d ' ')" = 54 ] || fail "square.bmp has a colour table"
    head -c 54 "$scratch/square.bmp" >"$scratch/tall.bmp"
    put_le "$scratch/tall.bmp" 2 4 $((54 + 32 * 3145728))
    put_le "$scratch/tall.bmp" 22 4 32768
    put_le "$scratch/tall.bmp" 34 4 $((32 * 3145728))
    for _ in $(seq 1 32); do tail -c +55 "$scratch/square.bmp"; done >>"$scratch/tall.bmp"
    zq apply "$scratch/tall.bmp" "$scratch/tall.png" --settings "$scratch/settings"
    expect_status 0 "tall.png"
    limit_kib=$((40 * 1024))
    for row in "tall.bmp out.bmp" "tall.bmp out.png" "tall.bmp out.tif" "tall.png out.png" "tall.png out.bmp"; do
        read -r input output <<<"$row"
        /usr/bin/time -f %M -o "$scratch/peak" "$ZQHOST" apply "$scratch/$input" "$scratch/$output" \
            --settings "$scratch/settings" --threads 4 >"$scratch/stdout" 2>"$scratch/stderr"
        status=$?
        err=$(tr '\r' '\n' <"$scratch/stderr")
        expect_status 0 "$input to $output"
        peak=$(tail -1 "$scratch/peak")
        [ "$peak" -lt "$limit_kib" ] || fail "$input to $output: peak resident memory $peak KiB, over $limit_kib KiB"
        echo "$input to $output: peak resident memory $peak KiB"
    done
    # The rows came through whole and in order (no ink: the input's own
    # pixels), through the PNG writer and reader and the BMP writer.
    cmp -s <(tail -c +55 "$scratch/out.bmp") <(tail -c +55 "$scratch/tall.bmp") ||
        fail "tall.bmp through PNG and back differs from itself"
    ;;

native_device_output)
    # An output that is a device is written in place, never replaced by a
    # file: /dev/full takes no bytes (status 4, for every writer), /dev/null
    # takes them all, and both links stay as they were; a pipe is refused.
    make_pattern clear -size 2x2 xc:white -type truecolor
    zq config --settings "$scratch/settings" --pattern "$pattern"
    "$MAGICK" -size 400x300 xc:gray +noise Random -depth 8 "BMP3:$scratch/in.bmp"
    mkdir -p "$scratch/out"
    for output in full.png full.bmp full.tif full.jpg; do
        ln -sf /dev/full "$scratch/out/$output"
        zq apply "$scratch/in.bmp" "$scratch/out/$output" --settings "$scratch/settings"
        expect_status 4 "$output"
        expect_stderr "cannot write the output image '$scratch/out/$output': the disk is full." "$output"
        expect_one_error_line "$output"
        [ "$(readlink "$scratch/out/$output")" = /dev/full ] || fail "$output: the link was replaced"
    done
    ln -sf /dev/null "$scratch/out/null.png"
    zq apply "$scratch/in.bmp" "$scratch/out/null.png" --settings "$scratch/settings"
    expect_status 0 "null.png"
    # A pipe is refused before any work, rather than waited on for a reader.
    mkfifo "$scratch/out/pipe.png"
    zq apply "$scratch/in.bmp" "$scratch/out/pipe.png" --settings "$scratch/settings"
    expect_status 4 "pipe.png"
    expect_stderr "it is neither a file nor a character device" "pipe.png"
    [ -p "$scratch/out/pipe.png" ] || fail "the pipe was replaced"
    [ -c /dev/full ] && [ -c /dev/null ] || fail "a device was replaced"
    expect_no_temporary "$scratch/out" "device outputs"
    ;;

native_stream_input)
    # An input from a pipe (as /dev/stdin or a process substitution gives it)
    # is read as it comes: its first bytes tell the format and go on to the
    # reader, so PNG and JPEG give what the file gives; BMP and TIFF, which
    # need seeking, are refused in one line.
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern" --color 20,200,90
    make_source "$scratch/source.png"
    "$MAGICK" "$scratch/source.png" "PNG24:$scratch/in.png"
    "$MAGICK" "$scratch/source.png" -quality 90 "JPEG:$scratch/in.jpg"
    "$MAGICK" "$scratch/source.png" "BMP3:$scratch/in.bmp"
    "$MAGICK" "$scratch/source.png" "TIFF:$scratch/in.tif"
    for input in in.png in.jpg; do
        zq apply "$scratch/$input" "$scratch/file.png" --settings "$scratch/settings"
        expect_status 0 "$input from its file"
        zq apply <(cat "$scratch/$input") "$scratch/piped.png" --settings "$scratch/settings"
        expect_status 0 "$input from a pipe"
        same_pixels "$scratch/piped.png" "$scratch/file.png" "$input from a pipe"
    done
    for row in "in.bmp BMP" "in.tif TIFF"; do
        read -r input format <<<"$row"
        zq apply <(cat "$scratch/$input") "$scratch/refused.png" --settings "$scratch/settings"
        expect_status 3 "$input from a pipe"
        expect_stderr "a $format file is read only from a regular file (not a pipe or a device)." "$input"
        expect_one_error_line "$input from a pipe"
        expect_no_file "$scratch/refused.png" "$input from a pipe"
    done
    ;;

native_output_after_input)
    # The output's temporary file is made once the input is open: while the
    # input's first bytes are still to come (a pipe that waits), the output
    # folder holds nothing. Windows shows the same order only on a pipe,
    # which zqhost.exe under Wine cannot be given.
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern"
    make_source "$scratch/in.png"
    mkdir -p "$scratch/out"
    mkfifo "$scratch/slow.png"
    # A writer that holds back the bytes, open before zqhost reads (opened
    # for reading too, so that the open does not wait); zqhost gets no copy.
    exec 3<>"$scratch/slow.png"
    "$ZQHOST" apply "$scratch/slow.png" "$scratch/out/out.png" --settings "$scratch/settings" \
        >"$scratch/stdout" 2>"$scratch/stderr" 3>&- &
    host=$!
    sleep 1
    [ -z "$(ls "$scratch/out")" ] || fail "the output folder holds $(ls "$scratch/out") before the input has come"
    cat "$scratch/in.png" >&3
    exec 3>&-
    wait "$host"
    status=$?
    err=$(tr '\r' '\n' <"$scratch/stderr")
    expect_status 0 "apply from a slow pipe"
    [ "$(ls "$scratch/out")" = out.png ] || fail "the output folder holds: $(ls "$scratch/out")"
    ;;

native_names_escaped)
    # File names are printed with their control characters escaped, so that a
    # name cannot end a line or send the terminal an escape sequence: in the
    # listing, in config's settings and in every message. (Windows file names
    # hold no control characters.)
    make_plugin_copy plugin
    cp "$ZQ_PLUGIN_DIR/zq_mesh/mesh1.bmp" "$copy_patterns/$(printf 'red\033[31m.bmp')"
    cp "$ZQ_PLUGIN_DIR/zq_mesh/mesh1.bmp" "$copy_patterns/$(printf 'two\nlines.bmp')"
    zq patterns --plugin "$plugin_copy" --settings "$scratch/settings"
    expect_status 0 "patterns"
    expect_stdout '  red\x1B[31m.bmp   8 x 8          1   23.4%' "the name with ESC"
    expect_stdout '  two\x0Alines.bmp  8 x 8          1   23.4%' "the name with a line break"
    zq config --settings "$scratch/settings" --pattern "$(printf 'two\nlines.bmp')" --plugin "$plugin_copy"
    expect_status 0 "config with a line break in the name"
    expect_stdout 'pattern: two\x0Alines.bmp' "config with a line break in the name"
    zq apply "$scratch/$(printf 'no\033]0;title\007such.png')" "$scratch/out.png" --settings "$scratch/settings"
    expect_status 3 "apply of a missing input whose name has control characters"
    expect_stderr "no\x1B]0;title\x07such.png" "the message names the input escaped"
    grep -q $'\033' "$scratch/stderr" "$scratch/stdout" && fail "a control character was printed: $err"
    ;;

*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac

[ "$failures" -eq 0 ] || exit 1
exit 0

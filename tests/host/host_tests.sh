#!/usr/bin/env bash
# zqhost under Wine, its results checked against ImageMagick.
#
#   host_tests.sh CASE
#
# ctest runs one CASE per test inside scripts/with-wine. The environment names
# the programs: ZQHOST, ZQ_PLUGIN_DIR (folder of ZQ_MESH.dll), ZQ_STUB_PLUGIN,
# ZQ_OPTIONS_DRIVER, ZQ_BUILD_DIR and ZQ_SCRATCH. Exit 0 when every check of the
# case held, 1 when one failed.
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
expect_stderr() {
    grep -qF -- "$1" <<<"$err" || fail "$2: stderr lacks '$1'; it was: $err"
}
expect_stdout() {
    grep -qxF -- "$1" <<<"$out" || fail "$2: stdout lacks the line '$1'; it was: $out"
}
expect_no_file() {
    [ ! -e "$1" ] || fail "$2: $1 exists"
}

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

# make_source FILE: 37 x 23 (odd sizes, so rows are not 4-byte multiples),
# colours changing along both axes so that flipped rows or columns show.
make_source() {
    "$MAGICK" -size 37x23 gradient:red-blue \( -size 23x37 gradient:lime-black -rotate 90 \) \
        -compose plus -composite -depth 8 "PNG24:$1" || fail "ImageMagick could not write $1"
}

case "$case_name" in

apply_png)
    # As a user runs it from a Linux shell: relative paths with forward slashes.
    cd "$ZQ_BUILD_DIR" || exit 1
    zqhost_program=bin/zqhost.exe
    rel=${scratch#"$ZQ_BUILD_DIR"/}
    make_mesh_pattern mesh
    make_source "$rel/in.png"
    zq config --settings "$rel/settings" --pattern "$pattern" --color 200,100,50
    expect_status 0 "config"
    zq apply "$rel/in.png" "$rel/out.png" --settings "$rel/settings"
    expect_status 0 "apply"
    expect_stderr "] 100%" "apply"
    expected_image "$rel/in.png" "$patterns_dir/$pattern" 200,100,50 "$rel/expected.png"
    same_pixels "$rel/out.png" "$rel/expected.png" "PNG through the filter"
    ;;

apply_input_formats)
    # Every input becomes 24-bit BGR rows, top row first; alpha is dropped.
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
    # 4000 x 1500 is more rows than the host hands WIC in one call, both for
    # frames read as they stand (24-bit BMP) and for converted ones (RGBA).
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern" --color 0,255,255
    "$MAGICK" -size 1500x4000 gradient:red-blue -rotate 90 \( -size 4000x1500 gradient:lime-black \) \
        -compose plus -composite -depth 8 "PNG24:$scratch/source.png"
    "$MAGICK" "$scratch/source.png" "BMP3:$scratch/in.bmp"
    "$MAGICK" "$scratch/source.png" -alpha set -channel A -evaluate set 50% +channel "PNG32:$scratch/in.png"
    expected_image "$scratch/source.png" "$patterns_dir/$pattern" 0,255,255 "$scratch/expected.png"
    for row in "in.bmp out.png" "in.png out.bmp"; do
        zq apply "$scratch/${row% *}" "$scratch/${row#* }" --settings "$scratch/settings"
        expect_status 0 "apply $row"
        same_pixels "$scratch/${row#* }" "$scratch/expected.png" "$row"
    done
    ;;

apply_in_place)
    # The output replaces its file only when complete, so IN may be OUT, and
    # nothing but the image is left in its folder.
    make_mesh_pattern mesh
    zq config --settings "$scratch/settings" --pattern "$pattern" --color 1,2,3
    mkdir -p "$scratch/images"
    make_source "$scratch/images/picture.png"
    expected_image "$scratch/images/picture.png" "$patterns_dir/$pattern" 1,2,3 "$scratch/expected.png"
    zq apply "$scratch/images/picture.png" "$scratch/images/picture.png" --settings "$scratch/settings"
    expect_status 0 "apply in place"
    same_pixels "$scratch/images/picture.png" "$scratch/expected.png" "in place"
    left=$(ls "$scratch/images")
    [ "$left" = picture.png ] || fail "files left in the image folder: $left"
    ;;

apply_progress)
    # 12 rows: the plug-in reports 0, 41 and 83 before rows 0, 5 and 10, then
    # its end; the bar is drawn once per new percentage and finished at the end.
    make_pattern clear -size 2x2 xc:white -type truecolor
    zq config --settings "$scratch/settings" --pattern "$pattern"
    "$MAGICK" -size 9x12 gradient:white-navy -depth 8 "PNG24:$scratch/in.png"
    zq apply "$scratch/in.png" "$scratch/out.png" --settings "$scratch/settings"
    expect_status 0 "apply"
    percentages=$(grep -o '\] *[0-9]*%' <<<"$err" | tr -dc '0-9%\n' | tr '\n' ' ')
    [ "$percentages" = "0% 41% 83% 100% " ] || fail "progress bar showed: $percentages"
    [ "$(tail -c 1 "$scratch/stderr" | od -An -c | tr -d ' ')" = '\n' ] ||
        fail "the progress bar is not finished with a line break"
    same_pixels "$scratch/out.png" "$scratch/in.png" "image without ink"
    # 1000 rows: every percentage comes twice (rows 0 and 5 both give 0), and
    # is drawn once.
    "$MAGICK" -size 3x1000 xc:gray "PNG24:$scratch/tall.png"
    zq apply "$scratch/tall.png" "$scratch/tall_out.png" --settings "$scratch/settings"
    expect_status 0 "apply tall"
    percentages=$(grep -o '\] *[0-9]*%' <<<"$err" | tr -dc '0-9\n' | tr '\n' ' ')
    [ "$percentages" = "$(seq 0 100 | tr '\n' ' ')" ] || fail "tall image's bar showed: $percentages"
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

    zq config --settings "$dir" --pattern abc.bmp --color 1,2,255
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
    {
        printf '\x0a\0\0\0\x14\0\0\0\x1e\0\0\0\xef\xbe\xad\xde'
        printf 'long_pattern_name.bmp\0'
        head -c 234 /dev/zero | tr '\0' '\253'
    } >"$record"
    cp "$record" "$scratch/before"
    zq config --settings "$dir" --color 7,8,9
    expect_status 0 "config --color"
    [ "$(od -An -tu4 -N12 "$record" | tr -s ' ')" = " 7 8 9" ] || fail "colour not written"
    cmp -s <(tail -c +13 "$record") <(tail -c +13 "$scratch/before") ||
        fail "config --color changed bytes 12 to 271"
    zq config --settings "$dir" --pattern x.bmp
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
    usage_case "pattern with a backslash" config --pattern 'sub\name.bmp'
    usage_case "pattern too long" config --pattern "$(head -c 256 /dev/zero | tr '\0' a).bmp"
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
    zq apply "$scratch/in.png" "$scratch/out.gif" --settings "$scratch/settings"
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
    zq title --plugin "$scratch/absent/ZQ_MESH.dll"
    expect_status 6 "missing plug-in"
    expect_stderr "plug-in not found" "missing plug-in"
    expect_stderr 'absent\ZQ_MESH.dll' "missing plug-in"
    echo "not a DLL" >"$scratch/fake.dll"
    zq apply "$scratch/in.png" "$scratch/out.png" --plugin "$scratch/fake.dll" --settings "$scratch/s"
    expect_status 6 "plug-in that is no DLL"
    expect_stderr "cannot load the plug-in" "plug-in that is no DLL"
    # A DLL without the exports: each command names the one it needs.
    for row in "title FilterGetTitle" "apply FilterProc" "options FilterOption"; do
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
        zq config --settings "$scratch/settings" --pattern "$name"
        zq apply "$scratch/in.png" "$scratch/out.png" --settings "$scratch/settings"
        expect_status 8 "pattern $name"
        expect_stderr "pattern missing or unreadable: '$name'" "pattern $name"
        expect_no_file "$scratch/out.png" "pattern $name"
    done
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
    cmp -s "$scratch/s/zq_mesh.dat" "$scratch/before" || fail "read-only settings file was changed"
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

*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac

[ "$failures" -eq 0 ] || exit 1
exit 0

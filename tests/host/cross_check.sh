#!/usr/bin/env bash
# The same result everywhere: the native zqhost and zqhost.exe under Wine
# apply every shipped pattern, in a few colours, to the same pictures (BMP and
# PNG in several forms, widths 1 to 33, and one of 3000 x 2000), writing BMP
# and PNG; each pair of outputs must be the same file (both hosts use the same
# writers), or where the bytes differ hold the same pixels.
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

# Every output of one host has its twin from the other.
compared=0
while IFS= read -r -d '' native_file; do
    windows_file="$scratch/windows/${native_file#"$scratch/native/"}"
    compared=$((compared + 1))
    if [ ! -f "$windows_file" ]; then
        fail "zqhost.exe wrote no $windows_file"
    elif ! cmp -s "$native_file" "$windows_file"; then
        case "$native_file" in
        *.bmp) fail "the BMP files differ: $native_file $windows_file" ;;
        *) same_pixels "$native_file" "$windows_file" "the PNG files" ;;
        esac
    fi
done < <(find "$scratch/native" -type f -print0)
# Each pattern: 99 small pictures and 2 large ones, in 2 formats.
expected=$((${#patterns[@]} * 2 * (99 + 2)))
windows_count=$(find "$scratch/windows" -type f | wc -l)
[ "$compared" -eq "$expected" ] && [ "$windows_count" -eq "$expected" ] ||
    fail "outputs: $compared from the native zqhost, $windows_count from zqhost.exe, $expected expected"
echo "cross_check: $compared pairs of outputs compared"

[ "$failures" -eq 0 ] || exit 1
exit 0

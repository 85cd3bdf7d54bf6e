# Checks shared by the scripts that run zqhost (tests/host, tests/dist);
# sourced by them. They set $scratch, a folder of the case's own, and
# $zqhost_program, the host to run: zqhost.exe under Wine, or with ZQ_NATIVE
# set in the environment the native zqhost as it stands.

MAGICK=/usr/bin/convert
COMPARE=/usr/bin/compare
IDENTIFY=/usr/bin/identify

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# What zqhost_program is started with.
zqhost_launcher=(wine)
if [ -n "${ZQ_NATIVE:-}" ]; then zqhost_launcher=(); fi

# Runs zqhost: $status, $out (stdout without the CRs of Windows line ends) and
# $err (stderr with the progress bar's CRs as line breaks).
zq() {
    "${zqhost_launcher[@]}" "$zqhost_program" "$@" >"$scratch/stdout" 2>"$scratch/stderr"
    status=$?
    out=$(tr -d '\r' <"$scratch/stdout")
    err=$(tr '\r' '\n' <"$scratch/stderr")
}

expect_status() {
    [ "$status" -eq "$1" ] || fail "$2: exit status $status, expected $1; stderr: $err"
}

# expected_image IN PATTERN_FILE R,G,B OUT [drop-alpha]: the filter's result
# computed by ImageMagick alone: the pattern tiled over the image from its
# top-left corner, its blue channel made into a mask (blue 0 is ink), the fill
# colour put through the mask, at the input's depth (8 or 16 bits); the
# input's alpha, when it has one, put back unchanged (the filter paints
# colour, not coverage), unless drop-alpha is given.
expected_image() {
    local size depth alpha
    size=$("$IDENTIFY" -format '%wx%h' "$1[0]")
    depth=$("$IDENTIFY" -format '%z' "$1[0]")
    [ "$depth" = 16 ] || depth=8
    alpha=$("$IDENTIFY" -format '%A' "$1[0]")
    "$MAGICK" -size "$size" "tile:$2" -channel B -separate +channel -threshold 0 -negate \
        "$scratch/mask.png" || { fail "ImageMagick could not compute $4"; return; }
    if [ "${5:-}" != drop-alpha ] && { [ "$alpha" = True ] || [ "$alpha" = Blend ]; }; then
        "$MAGICK" \( "$1[0]" -alpha off -colorspace sRGB \( -size "$size" "xc:rgb($3)" \) "$scratch/mask.png" \
            -composite \) "$1[0]" -compose CopyOpacity -composite -depth "$depth" "$4" ||
            fail "ImageMagick could not compute $4"
    else
        "$MAGICK" "$1[0]" -alpha off -colorspace sRGB \( -size "$size" "xc:rgb($3)" \) "$scratch/mask.png" \
            -composite -depth "$depth" "$4" || fail "ImageMagick could not compute $4"
    fi
}

# similar_pixels A B WHAT: a lossy copy of B (JPEG at zqhost's default
# quality): the root mean square error within 5 % of the range.
similar_pixels() {
    local error
    error=$("$COMPARE" -metric RMSE "$1" "$2" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
    awk -v e="$error" 'BEGIN { exit !(e != "" && e < 0.05) }' || fail "$3: $1 is not near $2 (RMSE $error)"
}

# same_pixels A B WHAT [FUZZ]: every pixel equal (or within FUZZ).
same_pixels() {
    local differing
    differing=$("$COMPARE" ${4:+-fuzz "$4"} -metric AE "$1" "$2" null: 2>&1)
    [ "$differing" = 0 ] || fail "$3: $1 and $2 differ: $differing"
}

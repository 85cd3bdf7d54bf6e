#!/usr/bin/env bash
# The dialog "Muster" in a real GIMP under Xvfb: the plug-in is called with
# RUN-INTERACTIVE from a batch job; the dialog opens on the last values
# (dots3.bmp in 200, 100, 50) and its preview must show, pixel for pixel, what
# zqhost makes of the layer with them. The arrow key then chooses the next
# pattern of the list (hatch.bmp), the preview must follow, and OK must apply
# exactly that and keep it as the last values.
#   gimp_dialog_test.sh WORK_DIR ZQHOST MAKE_SAMPLE FIND_PICTURE PLUG_INS PROFILE_TEMPLATE [SCREENSHOT.png]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gimp_session.sh"

# GIMP and Script-Fu get absolute paths.
work=$(realpath -m "$1") zqhost=$2 make_sample=$3 find_picture=$4
export ZQ_GIMP_PLUGINS=$(realpath -m "$5") ZQ_GIMP_TEMPLATE=$6
screenshot=${7:-}
convert=/usr/bin/convert
rm -rf "$work"
mkdir -p "$work/settings"

"$make_sample" "$work/scene.png" || exit 1
$convert "$work/scene.png" -resize '101x67!' -depth 8 -type TrueColor "PNG24:$work/rgb.png" || exit 1
for pattern in dots3 hatch; do
    "$zqhost" apply "$work/rgb.png" "$work/zq-$pattern.png" --pattern "$pattern.bmp" --color 200,100,50 \
        --settings "$work/settings/" --threads 1 >/dev/null 2>>"$work/zqhost.log" || exit 1
    $convert "$work/zq-$pattern.png" -depth 8 "ppm:$work/zq-$pattern.ppm"
done

# An X server of our own, stopped by its PID on every way out; GIMP too.
xvfb_pid= gimp_pid=
stop() {
    [ -n "$gimp_pid" ] && kill "$gimp_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap stop EXIT
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(cat "$work/display")

session=$work/session
zq_gimp_session "$session"
printf '[last values]\npattern=dots3.bmp\ncolor=200;100;50;\n' > "$session/profile/zq-mesh-values"
{
    zq_gimp_prelude
    cat <<SCHEME
(zq-case "dialog" (lambda ()
  (let* ((image (zq-load "$work/rgb.png")) (layer (car (gimp-image-get-active-drawable image))))
    (plug-in-zq-mesh RUN-INTERACTIVE image layer "" '(0 0 0))
    (zq-save image layer "$work/out.png"))))
SCHEME
} > "$work/job.scm"
zq_gimp_batch "$session" "$work/job.scm" "$work/gimp.log" &
gimp_pid=$!

window=$(timeout 120 xdotool search --sync --name '^Muster$' | head -n 1)
[ -n "$window" ] || { echo "the dialog did not open" >&2; cat "$work/gimp.log" >&2; exit 1; }

# Polls the screen (bounded) until the picture stands in it pixel for pixel.
shows() {
    for _ in $(seq 60); do
        import -window root -depth 8 "ppm:$work/screen.ppm" 2>/dev/null &&
            "$find_picture" "$work/screen.ppm" "$1" > "$work/found" && return 0
        sleep 0.25
    done
    return 1
}
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

shows "$work/zq-dots3.ppm" || fail "the preview does not show dots3.bmp in 200, 100, 50 as zqhost paints it"
if [ -n "$screenshot" ]; then
    mkdir -p "$(dirname "$screenshot")"
    import -window "$window" "$screenshot" && echo "wrote $screenshot"
fi
# Without a window manager the keys go where the pointer is.
xdotool mousemove --window "$window" 5 5
xdotool windowfocus "$window" 2>/dev/null
xdotool key Down
shows "$work/zq-hatch.ppm" || fail "after the arrow key the preview does not show hatch.bmp"
xdotool key Return
wait "$gimp_pid"
gimp_pid=

zq_gimp_marked "$work/gimp.log" "ZQ-CASE dialog done" || fail "the interactive run did not end well"
differing=$(zq_pixels_differing "$work/out.png" "$work/zq-hatch.png")
[ "$differing" = 0 ] || fail "OK applied something else than the dialog showed: $differing pixels differ"
grep -qx 'pattern=hatch.bmp' "$session/profile/zq-mesh-values" || fail "the last values are not hatch.bmp"
if [ $failures -ne 0 ]; then
    cat "$work/gimp.log" >&2
    exit 1
fi
echo "the dialog showed and applied hatch.bmp as zqhost paints it"

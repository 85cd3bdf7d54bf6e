#!/usr/bin/env bash
# The plug-in in a real GIMP, headless: each case's output compared pixel for
# pixel with the native zqhost's for the same pattern and colour (brought to
# the case's precision or mode by GIMP itself where the case needs it). All
# cases run in one GIMP start; a second start checks that the last values
# outlive the session.
#   gimp_batch_test.sh WORK_DIR ZQHOST MAKE_SAMPLE SOFT_SELECTION_CHECK PLUG_INS [PROFILE_TEMPLATE]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/gimp_session.sh"

# GIMP and Script-Fu get absolute paths.
work=$(realpath -m "$1") zqhost=$2 make_sample=$3 soft_check=$4
export ZQ_GIMP_PLUGINS=$(realpath -m "$5") ZQ_GIMP_TEMPLATE=${6:-}
convert=/usr/bin/convert
rm -rf "$work"
mkdir -p "$work/in" "$work/zq" "$work/out" "$work/settings"
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# Inputs: the sample scene at a size no pattern divides, with and without an
# alpha ramp.
"$make_sample" "$work/in/scene.png" || exit 1
$convert "$work/in/scene.png" -resize '101x67!' -depth 8 -type TrueColor "PNG24:$work/in/rgb.png" || exit 1
$convert "$work/in/rgb.png" \( -size 101x67 gradient:gray20-white \) -alpha off -compose copy_opacity -composite \
    -depth 8 "PNG32:$work/in/rgba.png" || exit 1
$convert "$work/in/rgba.png" -alpha off -depth 8 "PNG24:$work/in/rgba-colour.png" || exit 1

# The native zqhost's result for each pattern and colour used below.
expect() {  # NAME INPUT PATTERN R,G,B
    "$zqhost" apply "$2" "$work/zq/$1.png" --pattern "$3" --color "$4" --settings "$work/settings/" \
        --threads 1 >/dev/null 2>>"$work/zqhost.log" || fail "zqhost for $1"
}
expect rgb-mesh1 "$work/in/rgb.png" mesh1.bmp 200,100,50
expect rgb-checker4 "$work/in/rgb.png" checker4.bmp 12,34,56
expect rgb-dots3 "$work/in/rgb.png" dots3.bmp 255,255,0
expect rgba-colour "$work/in/rgba-colour.png" mesh1.bmp 200,100,50
expect last "$work/in/rgb.png" dots2.bmp 10,200,30

in=$work/in out=$work/out zq=$work/zq
job=$work/job.scm
{
    zq_gimp_prelude
    cat <<SCHEME
(define (zq-mesh image drawable pattern colour)
  (plug-in-zq-mesh RUN-NONINTERACTIVE image drawable pattern colour))
(define (zq-run-saved input pattern colour output)
  (let* ((image (zq-load input)) (layer (car (gimp-image-get-active-drawable image))))
    (zq-mesh image layer pattern colour)
    (zq-save image layer output)))
; A case whose plug-in call must fail: the image is saved before and after.
(define (zq-refused name image layer pattern)
  (zq-save image layer (string-append "$out/" name "-before.png"))
  (if (catch #t (zq-mesh image layer pattern '(1 2 3)) #f)
      (zq-say (string-append "ZQ-REFUSED " name)))
  (zq-save image layer (string-append "$out/" name "-after.png")))
; The image at a precision, saved (16 bits a component in the PNG).
(define (zq-at-precision input precision output)
  (let* ((image (zq-load input)) (layer (car (gimp-image-get-active-drawable image))))
    (gimp-image-convert-precision image precision)
    (zq-save image layer output)))

(zq-case "rgb" (lambda ()
  (zq-run-saved "$in/rgb.png" "mesh1.bmp" '(200 100 50) "$out/rgb-mesh1.png")
  (zq-run-saved "$in/rgb.png" "checker4.bmp" '(12 34 56) "$out/rgb-checker4.png")
  (zq-run-saved "$in/rgb.png" "dots3.bmp" '(255 255 0) "$out/rgb-dots3.png")))

(zq-case "rgba" (lambda ()
  (zq-run-saved "$in/rgba.png" "mesh1.bmp" '(200 100 50) "$out/rgba.png")))

(zq-case "precisions" (lambda ()
  (for-each (lambda (precision)
      (let* ((name (number->string (car precision))) (image (zq-load "$in/rgb.png"))
             (layer (car (gimp-image-get-active-drawable image))))
        (gimp-image-convert-precision image (cdr precision))
        (zq-mesh image layer "mesh1.bmp" '(200 100 50))
        (zq-save image layer (string-append "$out/precision-" name ".png"))
        (zq-at-precision "$zq/rgb-mesh1.png" (cdr precision) (string-append "$out/precision-" name "-expected.png"))))
    (list (cons 16 PRECISION-U16-GAMMA) (cons 32 PRECISION-FLOAT-LINEAR)))))

(zq-case "grey" (lambda ()
  (let* ((image (zq-load "$in/rgb.png")) (layer (car (gimp-image-get-active-drawable image)))
         (expected (zq-load "$zq/rgb-mesh1.png")) (expected-layer (car (gimp-image-get-active-drawable expected))))
    (gimp-image-convert-grayscale image)
    (zq-mesh image layer "mesh1.bmp" '(200 100 50))
    (zq-save image layer "$out/grey.png")
    (gimp-image-convert-grayscale expected)
    (zq-save expected expected-layer "$out/grey-expected.png"))))

(zq-case "offset" (lambda ()
  (let* ((image (car (gimp-image-new 160 120 RGB)))
         (ground (car (gimp-layer-new image 160 120 RGB-IMAGE "ground" 100 LAYER-MODE-NORMAL)))
         (layer (car (gimp-file-load-layer RUN-NONINTERACTIVE image "$in/rgb.png"))))
    (gimp-image-insert-layer image ground 0 0)
    (gimp-image-insert-layer image layer 0 -1)
    (gimp-layer-set-offsets layer 13 7)
    (zq-mesh image layer "checker4.bmp" '(12 34 56))
    (zq-save image layer "$out/offset.png"))))

(zq-case "rectangle" (lambda ()
  (let* ((image (zq-load "$in/rgb.png")) (layer (car (gimp-image-get-active-drawable image))))
    (gimp-image-select-rectangle image CHANNEL-OP-REPLACE 10 8 30 20)
    (zq-mesh image layer "dots3.bmp" '(255 255 0))
    (zq-save image layer "$out/rectangle.png"))))

(zq-case "feathered" (lambda ()
  (let* ((image (zq-load "$in/rgb.png")) (layer (car (gimp-image-get-active-drawable image))))
    (gimp-image-select-ellipse image CHANNEL-OP-REPLACE 20 10 56 40)
    (gimp-selection-feather image 14)
    (zq-save image (car (gimp-selection-save image)) "$out/feathered-mask.png")
    (zq-mesh image layer "dots3.bmp" '(255 255 0))
    (zq-save image layer "$out/feathered.png"))))

(zq-case "indexed" (lambda ()
  (let* ((image (zq-load "$in/rgb.png")) (layer (car (gimp-image-get-active-drawable image))))
    (gimp-image-convert-indexed image CONVERT-DITHER-NONE CONVERT-PALETTE-GENERATE 64 FALSE FALSE "")
    (zq-refused "indexed" image layer "mesh1.bmp"))))

(zq-case "missing" (lambda ()
  (let* ((image (zq-load "$in/rgb.png")) (layer (car (gimp-image-get-active-drawable image))))
    (zq-refused "missing" image layer "absent.bmp"))))

; The last case: a run with values of its own, then one with the last values
; (the call's pattern and colour are then not looked at).
(zq-case "last" (lambda ()
  (zq-run-saved "$in/rgb.png" "dots2.bmp" '(10 200 30) "$out/last-own.png")
  (let* ((image (zq-load "$in/rgb.png")) (layer (car (gimp-image-get-active-drawable image))))
    (plug-in-zq-mesh RUN-WITH-LAST-VALS image layer "mesh1.bmp" '(0 0 0))
    (zq-save image layer "$out/last-session.png"))))
SCHEME
} > "$job"

session=$work/session
zq_gimp_session "$session"
zq_gimp_batch "$session" "$job" "$work/gimp.log" || exit 1

for name in rgb rgba precisions grey offset rectangle feathered indexed missing last; do
    zq_gimp_marked "$work/gimp.log" "ZQ-CASE $name done" || fail "case $name did not finish"
done

same() {  # WHAT A B
    local differing
    differing=$(zq_pixels_differing "$2" "$3")
    [ "$differing" = "0" ] || fail "$1: $differing pixels differ ($2 against $3)"
}
for name in rgb-mesh1 rgb-checker4 rgb-dots3; do same "$name" "$out/$name.png" "$zq/$name.png"; done

# RGBA: the colour as zqhost paints it, the alpha as it came in.
$convert "$out/rgba.png" -alpha off "PNG24:$work/out/rgba-colour.png"
$convert "$out/rgba.png" -alpha extract "$work/out/rgba-alpha.png"
$convert "$in/rgba.png" -alpha extract "$work/out/rgba-alpha-in.png"
same "rgba colour" "$out/rgba-colour.png" "$zq/rgba-colour.png"
same "rgba alpha" "$out/rgba-alpha.png" "$out/rgba-alpha-in.png"

for bits in 16 32; do
    [ "$(identify -format %z "$out/precision-$bits.png" 2>/dev/null)" = 16 ] || fail "precision $bits: not saved at 16 bits"
    same "precision $bits" "$out/precision-$bits.png" "$out/precision-$bits-expected.png"
done
[ "$(identify -format %[channels] "$out/grey.png" 2>/dev/null)" = gray ] || fail "grey: not saved as grey"
same "grey" "$out/grey.png" "$out/grey-expected.png"
# The layer at (13, 7) is painted as if it were an image of its own.
same "offset layer" "$out/offset.png" "$zq/rgb-checker4.png"

# Rectangle: inside it zqhost's pixels, outside the original's.
$convert "$in/rgb.png" \( "$zq/rgb-dots3.png" -crop 30x20+10+8 +repage \) -geometry +10+8 -composite \
    "PNG24:$work/out/rectangle-expected.png"
same "rectangle" "$out/rectangle.png" "$out/rectangle-expected.png"

for picture in "$in/rgb.png" "$zq/rgb-dots3.png" "$out/feathered.png"; do
    $convert "$picture" -depth 8 "ppm:$work/out/$(basename "$picture" .png).ppm"
done
$convert "$out/feathered-mask.png" -depth 8 "pgm:$work/out/feathered-mask.pgm"
"$soft_check" "$out/rgb.ppm" "$out/rgb-dots3.ppm" "$out/feathered.ppm" "$out/feathered-mask.pgm" \
    || fail "feathered selection"

for name in indexed missing; do
    zq_gimp_marked "$work/gimp.log" "ZQ-REFUSED $name" || fail "$name: the call did not fail"
    same "$name left unchanged" "$out/$name-before.png" "$out/$name-after.png"
done
grep -q "in RGB um" "$work/gimp.log" || fail "indexed: the message does not say to convert to RGB"
grep -q 'indizierte Bilder' "$work/gimp.log" || fail "indexed: the message is missing"
grep -q 'absent.bmp' "$work/gimp.log" || fail "missing: the message does not name the pattern"

same "last values, own run" "$out/last-own.png" "$zq/last.png"
same "last values in the session" "$out/last-session.png" "$zq/last.png"

# A second start with the same profile: the last values come from its file.
{
    zq_gimp_prelude
    cat <<SCHEME
(zq-case "next-session" (lambda ()
  (let* ((image (zq-load "$in/rgb.png")) (layer (car (gimp-image-get-active-drawable image))))
    (plug-in-zq-mesh RUN-WITH-LAST-VALS image layer "mesh1.bmp" '(0 0 0))
    (zq-save image layer "$out/last-next-session.png"))))
SCHEME
} > "$work/job2.scm"
zq_gimp_batch "$session" "$work/job2.scm" "$work/gimp2.log" || exit 1
zq_gimp_marked "$work/gimp2.log" "ZQ-CASE next-session done" || fail "case next-session did not finish"
same "last values in the next session" "$out/last-next-session.png" "$zq/last.png"

if [ $failures -ne 0 ]; then
    echo "GIMP's output of the first start:" >&2
    cat "$work/gimp.log" >&2
    exit 1
fi
echo "every case as zqhost paints it"

#!/usr/bin/env bash
# The GIMP plug-in beside GIMP's own plug-in-vinvert on the same 8192 x 8192
# RGB layer, in one GIMP start: each is run twice and the faster run counts.
# The plug-in is the one of BUILD_DIR (the bench preset's, optimised).
#   gimp_bench.sh BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tests/gimp/gimp_session.sh"
build=$(realpath "$1")
export ZQ_GIMP_PLUGINS=$build/gimp-plug-ins ZQ_GIMP_TEMPLATE=
work=$build/gimp-bench
zq_gimp_session "$work"
cat > "$work/job.scm" <<'SCHEME'
(define (now) (let ((t (gettimeofday))) (+ (car t) (/ (cadr t) 1000000.0))))
(define (timed thunk) (let ((start (now))) (thunk) (- (now) start)))
(define (best-of-two thunk) (min (timed thunk) (timed thunk)))
(let* ((size 8192)
       (image (car (gimp-image-new size size RGB)))
       (layer (car (gimp-layer-new image size size RGB-IMAGE "bench" 100 LAYER-MODE-NORMAL))))
  (gimp-image-insert-layer image layer 0 0)
  (gimp-context-set-foreground '(20 60 200))
  (gimp-context-set-background '(250 200 40))
  (gimp-drawable-edit-gradient-fill layer GRADIENT-LINEAR 0 FALSE 1 0 TRUE 0 0 size size)
  (let ((invert (best-of-two (lambda () (plug-in-vinvert RUN-NONINTERACTIVE image layer))))
        (mesh (best-of-two (lambda () (plug-in-zq-mesh RUN-NONINTERACTIVE image layer "mesh1.bmp" '(200 100 50))))))
    (gimp-message (string-append "ZQ-BENCH " (number->string mesh) " " (number->string invert)))))
SCHEME
zq_gimp_batch "$work" "$work/job.scm" "$work/gimp.log" || exit 1
line=$(grep -o 'ZQ-BENCH [0-9.e-]* [0-9.e-]*' "$work/gimp.log" | head -n 1)
if [ -z "$line" ]; then
    cat "$work/gimp.log" >&2
    exit 1
fi
read -r _ mesh invert <<<"$line"
awk -v mesh="$mesh" -v invert="$invert" 'BEGIN {
    printf "gimp 8192x8192 RGB: plug-in-zq-mesh %.3f s, plug-in-vinvert %.3f s, ratio %.2f (at most 1.5)\n",
        mesh, invert, mesh / invert }'

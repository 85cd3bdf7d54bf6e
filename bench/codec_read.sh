#!/usr/bin/env bash
# Reading speed and peak memory of the native host's readers: an 8192 x 8192
# photo-like picture with fine noise (a gradient with Gaussian noise), made
# here by ImageMagick as PNG, JPEG and TIFF, read row by row.
#
#   bench/codec_read.sh [BUILD_DIR]    (BUILD_DIR: build/bench, codec_read_bench built in it)
#
# ZQ_BENCH_RUNS (default 5) sets the runs; ZQ_BENCH_DIR the folder for the
# files (default /dev/shm, so that the disk does not count).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build/bench}" && pwd)
bench="$build/bin/codec_read_bench"
runs=${ZQ_BENCH_RUNS:-5}
magick=/usr/bin/convert
[ -x "$bench" ] || { echo "codec_read: missing $bench" >&2; exit 1; }

work=$(mktemp -d "${ZQ_BENCH_DIR:-/dev/shm}/zq_codec_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
. "$here/bench/magick_policy.sh"
use_large_image_policy "$work/magick"

echo "codec_read: making the 8192 x 8192 input" >&2
"$magick" -size 8192x8192 -seed 3 "gradient:rgb(230,120,40)-rgb(20,90,200)" -attenuate 0.3 +noise Gaussian \
    -depth 8 -type TrueColor "$work/in.miff"
"$magick" "$work/in.miff" PNG24:"$work/in.png"
"$magick" "$work/in.miff" -quality 90 "$work/in.jpg"
"$magick" "$work/in.miff" -compress LZW "$work/in.tif"

for file in in.png in.jpg in.tif; do
    "$bench" "$work/$file" "$runs"
    peak=$(/usr/bin/time -f %M "$bench" "$work/$file" 1 2>&1 >/dev/null | tail -1)
    echo "  peak resident memory of one run: $((peak / 1024)) MiB ($(stat -c %s "$work/$file") bytes of file)"
done

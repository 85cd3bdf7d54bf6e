#!/usr/bin/env bash
# Batches and a single large JPEG through the native zqhost:
#  - 200 JPEGs and 50 PNGs of 12 MP (4000 x 3000), the sample scene with
#    fine noise, each a little different (shifted, its own noise), through
#    `zqhost apply --out-dir` at --jobs 1, 2, 4, 8 and the default (and at
#    --jobs 1 --threads 1, one file on one core), beside
#    GNU parallel running ImageMagick's `convert` with one job per core on
#    the same files, and beside ImageMagick's `mogrify -path` on the first
#    tenth of them (it goes at one steady rate, and the whole would take
#    ten minutes). ImageMagick does the
#    filter's work: it lays an overlay over each picture, the fill colour
#    where the tiled pattern has ink and transparent elsewhere (made once),
#    which gives the filter's pixels (checked on the first file of each
#    batch, exactly, before either side encodes them).
#    Every side writes JPEG at quality 90 with 4:4:4 chroma, PNG at zlib's
#    level 7, so that the encoders have the same work.
#  - one noisy 8192 x 8192 JPEG to JPEG through zqhost beside libjpeg-turbo's
#    djpeg decoding that same file alone to /dev/null, in the same runs.
# Inside scripts/with-wine, with WINDOWS_BUILD_DIR's
# zqhost.exe there, zqhost.exe runs the default batches and the single JPEG
# too.
#
#   bench/batch.sh [NATIVE_BUILD_DIR [WINDOWS_BUILD_DIR]]
#       (NATIVE_BUILD_DIR: build/bench, an optimised build with bin/zqhost;
#       WINDOWS_BUILD_DIR: build/win64, for its sample picture and zqhost.exe)
#
# The inputs are made once and kept in NATIVE_BUILD_DIR/batch-bench/ (about
# 2 GB), so that a second run starts at once. ZQ_BENCH_BATCH (default 200)
# sets the number of JPEGs, a quarter of it the PNGs; ZQ_BENCH_BATCH_SIZE
# (default 4000x3000) their size; ZQ_BENCH_SIDE (default 8192) the single
# JPEG's side; ZQ_BENCH_RUNS (default 5) the single JPEG's runs and
# ZQ_BENCH_BATCH_RUNS (default 2) the batches', of which the best counts. The outputs
# go to memory-backed storage (/dev/shm) when there is room; ZQ_BENCH_DIR
# chooses a folder.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
native_build=$(cd "${1:-$here/build/bench}" && pwd)
windows_build=$(cd "${2:-$here/build/win64}" && pwd)
jpeg_count=${ZQ_BENCH_BATCH:-200}
png_count=$(((jpeg_count + 3) / 4))
size=${ZQ_BENCH_BATCH_SIZE:-4000x3000}
single_side=${ZQ_BENCH_SIDE:-8192}
runs=${ZQ_BENCH_RUNS:-5}
batch_runs=${ZQ_BENCH_BATCH_RUNS:-2}
magick=/usr/bin/convert
mogrify=/usr/bin/mogrify
compare=/usr/bin/compare
pattern=mesh1.bmp
fill=200,40,0
cores=$(nproc)

zqhost="$native_build/bin/zqhost"
zqhost_exe="$windows_build/bin/zqhost.exe"
pattern_file="$native_build/bin/zq_mesh/$pattern"
sample="$windows_build/share/sample.png"
for needed in "$zqhost" "$pattern_file" "$sample" "$magick" "$mogrify" "$compare" /usr/bin/parallel /usr/bin/djpeg; do
    [ -e "$needed" ] || { echo "batch: missing $needed" >&2; exit 1; }
done
with_wine=""
# Inside scripts/with-wine, which sets WINEPREFIX and puts its `wine` on PATH.
[ -n "${WINEPREFIX:-}" ] && command -v wine >/dev/null && [ -e "$zqhost_exe" ] && with_wine=1

. "$here/bench/magick_policy.sh"
cache="$native_build/batch-bench/$size"
mkdir -p "$cache/jpg" "$cache/png"
use_large_image_policy "$cache/magick"

# The inputs, each made into a temporary name and then renamed, so that a
# stopped run leaves no half file to be taken for a made one.
if [ ! -e "$cache/base.miff" ]; then
    echo "batch: making the $size base picture (the sample scene, enlarged)" >&2
    "$magick" "$sample" -filter Triangle -resize "${size}!" -type TrueColor "$cache/base.tmp.miff"
    mv "$cache/base.tmp.miff" "$cache/base.miff"
fi
make_input() {
    local index=$1 format=$2 name
    name=$(printf '%03d' "$index")
    [ -e "$cache/$format/$name.$format" ] && return 0
    local coder=JPEG options=(-quality 90 -sampling-factor 1x1)
    [ "$format" = png ] && coder=PNG24 options=()
    # Shifted and with noise of its own: no two files alike, as in a folder of photos.
    "$magick" "$cache/base.miff" -roll "+$((index * 37 % 400))+$((index * 23 % 300))" -seed "$((index + 1))" \
        -attenuate 0.3 +noise Gaussian "${options[@]}" "$coder:$cache/$format/$name.tmp" &&
        mv "$cache/$format/$name.tmp" "$cache/$format/$name.$format"
}
export -f make_input
export magick cache
made=$(find "$cache/jpg" -name '*.jpg' | wc -l)
if [ "$made" -lt "$jpeg_count" ] || [ "$(find "$cache/png" -name '*.png' | wc -l)" -lt "$png_count" ]; then
    echo "batch: making $jpeg_count JPEGs and $png_count PNGs of $size (kept for later runs)" >&2
    # One ImageMagick thread each, one process per core.
    { seq 0 $((jpeg_count - 1)) | sed 's/$/ jpg/'; seq 0 $((png_count - 1)) | sed 's/$/ png/'; } |
        MAGICK_THREAD_LIMIT=1 parallel -j "$cores" --colsep ' ' make_input {1} {2}
fi
# The batches take the first files of the cache, which may hold more.
jpeg_inputs=("$cache"/jpg/*.jpg)
jpeg_inputs=("${jpeg_inputs[@]:0:$jpeg_count}")
png_inputs=("$cache"/png/*.png)
png_inputs=("${png_inputs[@]:0:$png_count}")

if [ ! -e "$cache/overlay.png" ]; then
    # The fill colour where the tiled pattern's blue is 0 (ink), transparent
    # elsewhere.
    "$magick" -size "$size" "tile:$pattern_file" -channel B -separate +channel -threshold 0 -negate "$cache/mask.png"
    "$magick" -size "$size" "xc:rgb($fill)" "$cache/mask.png" -alpha off -compose CopyOpacity -composite \
        "PNG32:$cache/overlay.tmp"
    mv "$cache/overlay.tmp" "$cache/overlay.png"
fi
single="$cache/single-$single_side.jpg"
if [ ! -e "$single" ]; then
    echo "batch: making the $single_side x $single_side JPEG" >&2
    "$magick" "$sample" -filter Triangle -resize "${single_side}x${single_side}!" -attenuate 0.3 +noise Gaussian \
        -quality 90 -sampling-factor 1x1 "JPEG:$single.tmp"
    mv "$single.tmp" "$single"
fi

. "$here/bench/work_folder.sh"
parent=$(bench_parent_folder "$native_build" 4000000)
work=$(mktemp -d "$parent/zq_batch_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$zqhost" config --pattern "$pattern" --color "$fill" --settings settings >/dev/null
if [ -n "$with_wine" ]; then wine "$zqhost_exe" config --pattern "$pattern" --color "$fill" --settings wsettings >/dev/null; fi
# Read once, so that every side finds them in the page cache.
cat "${jpeg_inputs[@]}" "${png_inputs[@]}" "$single" >/dev/null

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
takes_jobs=""
"$zqhost" help apply | grep -q -- '--jobs' && takes_jobs=1

# Each side writes into a fresh folder out/, its files as the inputs'.
inputs_of() {  # FORMAT: the batch's files, one a line
    if [ "$1" = jpg ]; then printf '%s\n' "${jpeg_inputs[@]}"; else printf '%s\n' "${png_inputs[@]}"; fi
}
zqhost_batch() {  # FORMAT [--jobs N]
    local inputs
    mapfile -t inputs < <(inputs_of "$1")
    shift
    "$zqhost" apply "${inputs[@]}" --out-dir out --settings settings --quality 90 --subsampling 444 -q "$@"
}
wine_batch() {  # FORMAT
    local inputs
    mapfile -t inputs < <(inputs_of "$1")
    wine "$zqhost_exe" apply "${inputs[@]}" --out-dir out --settings wsettings --quality 90 --subsampling 444 -q
}
magick_options() {  # FORMAT: the same encoding as zqhost's
    if [ "$1" = jpg ]; then echo "-quality 90 -sampling-factor 1x1"; else echo "-quality 75"; fi
}
mogrify_batch() {  # FORMAT COUNT: the batch's first COUNT files
    local inputs
    mapfile -t inputs < <(inputs_of "$1" | head -n "$2")
    # shellcheck disable=SC2046
    "$mogrify" -path out -draw "image Over 0,0 0,0 '$cache/overlay.png'" $(magick_options "$1") "${inputs[@]}"
}
parallel_batch() {  # FORMAT
    # One job per core, each ImageMagick on one thread, as parallel is meant
    # to be used (a core's worth of threads in every job would only crowd it).
    # shellcheck disable=SC2046
    inputs_of "$1" | MAGICK_THREAD_LIMIT=1 parallel -j "$cores" \
        "$magick" {} "$cache/overlay.png" -composite $(magick_options "$1") out/{/}
}

# Wall-clock milliseconds of one batch into a fresh out/.
milliseconds_of() {
    local start end
    rm -rf out
    mkdir out
    start=$(date +%s%N)
    "$@" >>run.log 2>&1 || { echo "batch: failed: $*" >&2; tail -5 run.log >&2; exit 1; }
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

# A batch into a fresh out/: "milliseconds cores-busy", the processor time
# of it and what it started over its wall time (zqhost.exe, which `wine`
# hands to a process that is not its child, shows as nearly none).
batch_run() {
    local ms
    ms=$(milliseconds_of "$@") || exit 1
    # Run in a subshell of its own, so that the children's times are the
    # batch's; written by the shell itself (in a pipe it would be another's).
    times >times.txt
    awk -v ms="$ms" 'NR == 2 {
        split($1, u, /[ms]/); split($2, s, /[ms]/)
        printf "%d %.1f\n", ms, (u[1] * 60 + u[2] + s[1] * 60 + s[2]) / (ms / 1000) }' times.txt
}

files_per_second() { awk -v n="$1" -v ms="$2" 'BEGIN { printf "%.2f", n / (ms / 1000) }'; }

declare -A rate busy best_ms
for format in jpg png; do
    count=$jpeg_count
    [ "$format" = png ] && count=$png_count
    # mogrify takes one file after another, at a steady rate: a tenth of the
    # batch shows it, in a tenth of the time (the whole took 10 of a 13
    # minutes' run).
    mogrify_count=$(((count + 9) / 10))
    [ "$mogrify_count" -ge 4 ] || mogrify_count=$((count < 4 ? count : 4))
    label=$(echo "$format" | tr a-z A-Z)
    # zqhost and ImageMagick make the same pixels of the first file, before
    # either encodes them: both written as PNG and compared exactly.
    first="${jpeg_inputs[0]}"
    [ "$format" = png ] && first="${png_inputs[0]}"
    rm -rf out check
    mkdir out check
    "$zqhost" apply "$first" check/zq.png --settings settings 2>>run.log
    "$magick" "$first" "$cache/overlay.png" -composite PNG24:check/im.png
    differing=$("$compare" -metric AE check/zq.png check/im.png null: 2>&1 || true)
    [ "$differing" = 0 ] || { echo "batch: zqhost and ImageMagick differ in $differing pixels ($label)" >&2; exit 1; }
    sides=()
    if [ -n "$takes_jobs" ]; then sides+=("one core" "jobs 1" "jobs 2" "jobs 4" "jobs 8"); fi
    sides+=(default)
    [ -n "$with_wine" ] && sides+=(wine)
    sides+=(mogrify parallel)
    # Rounds over all sides, so that they see the machine alike; the best
    # round counts. mogrify, at its steady pace, runs once.
    for round in $(seq 1 "$batch_runs"); do
        for side in "${sides[@]}"; do
            [ "$side" = mogrify ] && [ "$round" -gt 1 ] && continue
            timed=$count
            [ "$side" = mogrify ] && timed=$mogrify_count
            echo "batch: $timed ${label}s, $side, round $round of $batch_runs" >&2
            case "$side" in
            "one core") result=$(batch_run zqhost_batch "$format" --jobs 1 --threads 1) ;;
            "jobs "*) result=$(batch_run zqhost_batch "$format" --jobs "${side#jobs }") ;;
            default) result=$(batch_run zqhost_batch "$format") ;;
            wine) result=$(batch_run wine_batch "$format") ;;
            mogrify) result=$(batch_run mogrify_batch "$format" "$mogrify_count") ;;
            parallel) result=$(batch_run parallel_batch "$format") ;;
            esac
            read -r ms busy_now <<<"$result"
            written=$(find out -type f | wc -l)
            [ "$written" -eq "$timed" ] || { echo "batch: $side wrote $written of $timed files" >&2; exit 1; }
            [ -z "${best_ms[$format/$side]:-}" ] || [ "$ms" -lt "${best_ms[$format/$side]}" ] || continue
            best_ms[$format/$side]=$ms
            busy[$format/$side]=$busy_now
            [ "$side" = wine ] && busy[$format/$side]=-
            rate[$format/$side]=$(files_per_second "$timed" "$ms")
        done
    done
    rm -rf out check
done

# The single JPEG: zqhost and djpeg alternate, so that they see the machine alike.
echo "batch: $single_side x $single_side JPEG to JPEG beside djpeg, $runs runs" >&2
: >single_times
for run in $(seq 1 "$runs"); do
    z=$(milliseconds_of "$zqhost" apply "$single" out/single.jpg --settings settings)
    d=$(milliseconds_of djpeg -outfile /dev/null "$single")
    w=0
    [ -n "$with_wine" ] && w=$(milliseconds_of wine "$zqhost_exe" apply "$single" out/single.jpg --settings wsettings)
    echo "$z $d $w" >>single_times
done
rm -rf out

# median least most of the numbers on stdin
summary() { sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                                                 printf "%.2f %.2f %.2f", m, v[1], v[NR] }'; }
ratio_line() {  # NAME VALUE [GOAL-TEXT TEST]: TEST is awk on v
    local met=""
    [ $# -lt 4 ] || met=$(awk -v v="$2" "BEGIN { print ($4) ? \"met\" : \"not met\" }")
    printf "  %-47s %12.2f%s\n" "$1" "$2" "${3:+   goal $3: $met}"
}

echo
echo "Batches of $size pictures with fine noise, pattern $pattern, fill $fill, on $cores cores: files"
echo "per second, the best of $batch_runs rounds. JPEG at quality 90 with 4:4:4 chroma, PNG at zlib's level 7."
echo "ImageMagick $("$magick" -version | awk 'NR == 1 { print $3 }') lays the filter's overlay over each picture: GNU parallel with $cores jobs of"
echo "convert on one thread each; mogrify -path with its own threads, on the first tenth of each batch."
echo "Busy: cores busy on average (processor time over wall time)."
echo "Load average before $load_before, after $(cut -d' ' -f1-3 /proc/loadavg)."
printf "  %-34s %12s %6s %12s %6s\n" "" "$jpeg_count JPEGs" "busy" "$png_count PNGs" "busy"
declare -A side_names=([one core]="zqhost --jobs 1 --threads 1" [jobs 1]="zqhost --jobs 1" [jobs 2]="zqhost --jobs 2" [jobs 4]="zqhost --jobs 4"
    [jobs 8]="zqhost --jobs 8" [default]="zqhost (default)" [wine]="zqhost.exe under Wine (default)"
    [mogrify]="mogrify -path" [parallel]="GNU parallel + convert")
for side in "one core" "jobs 1" "jobs 2" "jobs 4" "jobs 8" default wine mogrify parallel; do
    [ -n "${rate[jpg/$side]:-}" ] || continue
    printf "  %-34s %12s %6s %12s %6s\n" "${side_names[$side]}" "${rate[jpg/$side]}" "${busy[jpg/$side]}" \
        "${rate[png/$side]}" "${busy[png/$side]}"
done
[ -n "$takes_jobs" ] || echo "  (this zqhost has no --jobs: only its default is timed)"
for format in jpg png; do
    label=$(echo "$format" | tr a-z A-Z)
    if [ -n "$takes_jobs" ]; then
        ratio_line "$label: default / ($cores x --jobs 1)" \
            "$(awk -v d="${rate[$format/default]}" -v o="${rate[$format/jobs 1]}" -v c="$cores" 'BEGIN { print d / (c * o) }')" \
            "at least 0.7" "v >= 0.7"
        # --jobs 1 already encodes each file's bands on every core; one file
        # on one thread is what the files in parallel multiply.
        ratio_line "$label: default / ($cores x --jobs 1 --threads 1)" \
            "$(awk -v d="${rate[$format/default]}" -v o="${rate[$format/one core]}" -v c="$cores" 'BEGIN { print d / (c * o) }')" \
            "at least 0.7" "v >= 0.7"
    fi
    ratio_line "$label: default / GNU parallel + convert" \
        "$(awk -v d="${rate[$format/default]}" -v p="${rate[$format/parallel]}" 'BEGIN { print d / p }')" \
        "at least 3" "v >= 3"
    ratio_line "$label: default / mogrify -path" \
        "$(awk -v d="${rate[$format/default]}" -v p="${rate[$format/mogrify]}" 'BEGIN { print d / p }')"
done

read -r zm zl zh <<<"$(awk '{ print $1 / 1000 }' single_times | summary)"
read -r dm dl dh <<<"$(awk '{ print $2 / 1000 }' single_times | summary)"
read -r rm rl rh <<<"$(awk '{ print $1 / $2 }' single_times | summary)"
echo
echo "One $single_side x $single_side JPEG (quality 90, 4:4:4, fine noise) to JPEG; seconds: median (least..most) of $runs"
echo "runs, the ratio taken per run."
printf "  %-36s %s\n" "zqhost apply" "$zm ($zl..$zh)"
printf "  %-36s %s\n" "djpeg -outfile /dev/null (decoding)" "$dm ($dl..$dh)"
if [ -n "$with_wine" ]; then
    read -r wm wl wh <<<"$(awk '{ print $3 / 1000 }' single_times | summary)"
    read -r xm xl xh <<<"$(awk '{ print $3 / $2 }' single_times | summary)"
    printf "  %-36s %s\n" "zqhost.exe under Wine" "$wm ($wl..$wh)"
fi
ratio_line "zqhost / djpeg ($rl..$rh)" "$rm" "at most 1.25" "v <= 1.25"
[ -z "$with_wine" ] || ratio_line "zqhost.exe under Wine / djpeg ($xl..$xh)" "$xm"

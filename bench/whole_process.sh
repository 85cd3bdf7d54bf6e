#!/usr/bin/env bash
# The whole process: `zqhost apply` on a noisy 8192 x 8192 picture beside
# ImageMagick producing the same image (the tiled pattern's blue channel
# thresholded into a mask, the fill colour composited through it) and beside
# ImageMagick's plain copy of the same file, for BMP to BMP, BMP to PNG, PNG
# to PNG, and PNG with alpha and 16-bit PNG to PNG (alpha and depth kept). The outputs are checked to be identical pixel for pixel (and
# zqhost's PNG to pass pngcheck) before anything is timed. Then one large run:
# BMP to PNG of a 32768 x 32768 picture (3 GiB of pixels), with zqhost's peak
# resident memory. The native zqhost runs every case too, beside both (its
# outputs must be zqhost.exe's, byte for byte), and the large picture's PNG to
# PNG as well, its peak resident memory from /usr/bin/time -v.
#
#   bench/whole_process.sh [BUILD_DIR [NATIVE_BUILD_DIR]]
#       (inside scripts/with-wine; BUILD_DIR: build/win64, NATIVE_BUILD_DIR:
#       build/bench, an optimised native build with bin/zqhost)
#
# ZQ_BENCH_RUNS (default 5) and ZQ_BENCH_PNG_RUNS (default 3) set the number of
# runs of the pairs without and with PNG output; the runs of the three commands
# alternate, so that they see the machine alike. The files live in
# memory-backed storage (/dev/shm) when there is room, so that neither side
# waits for the disk; ZQ_BENCH_DIR chooses a folder. The large run needs about
# 6 GiB there and is left out, with a message, when it does not have them
# (or when ZQ_BENCH_SIDE, default 8192, makes the pairs' pictures smaller,
# for a trial of the script).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build/win64}" && pwd)
native_build=$(cd "${2:-$here/build/bench}" && pwd)
runs=${ZQ_BENCH_RUNS:-5}
png_runs=${ZQ_BENCH_PNG_RUNS:-3}
magick=/usr/bin/convert
compare=/usr/bin/compare
side=${ZQ_BENCH_SIDE:-8192}
large_side=32768
pattern=mesh1.bmp
fill=200,40,0

zqhost="$build/bin/zqhost.exe"
native_zqhost="$native_build/bin/zqhost"
pattern_file="$build/bin/zq_mesh/$pattern"
sample="$build/share/sample.png"
for needed in "$zqhost" "$native_zqhost" "$pattern_file" "$sample" "$magick" "$compare" /usr/bin/time \
    "$(command -v pngcheck || echo pngcheck)"; do
    [ -e "$needed" ] || { echo "whole_process: missing $needed" >&2; exit 1; }
done
command -v wine >/dev/null || { echo "whole_process: run it inside scripts/with-wine" >&2; exit 1; }

. "$here/bench/work_folder.sh"

# About 2 GB of files for the 8192 x 8192 pairs: the input twice, the outputs.
parent=$(bench_parent_folder "$build" 3000000)
work=$(mktemp -d "$parent/zq_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

. "$here/bench/magick_policy.sh"
use_large_image_policy "$work/magick"

# Fine Gaussian noise on every pixel, as in a photo: PNG keeps about 60 % of
# the bytes (the smooth scene alone compresses to a tenth), so deflate has
# work to do.
echo "whole_process: making the $side x $side input (the sample scene, enlarged, with fine noise)" >&2
"$magick" "$sample" -filter Triangle -resize "${side}x${side}!" -attenuate 0.3 +noise Gaussian \
    -type TrueColor BMP3:in.bmp
"$magick" in.bmp PNG24:in.png
# An alpha ramp over the same pixels; and 16 bits a sample, the low byte
# noise too, so that no sample is a byte times 257.
"$magick" in.bmp \( -size "${side}x${side}" gradient:white-black \) -compose CopyOpacity -composite PNG32:rgba.png
"$magick" in.bmp -depth 16 -attenuate 0.02 +noise Gaussian PNG48:deep.png
wine "$zqhost" config --pattern "$pattern" --color "$fill" --settings settings >/dev/null

# The same image through ImageMagick: the fill everywhere, laid over the input
# through the mask of the tiled pattern's ink; the input's alpha put back
# (the filter paints colour, not coverage). The output's coder names the
# colour type and depth.
"$magick" -size "${side}x${side}" "tile:$pattern_file" -channel B -separate +channel -threshold 0 -negate mask.png
magick_filter() {
    if [ "$1" = rgba.png ]; then
        "$magick" \( "$1" -alpha off \( -size "${side}x${side}" "xc:rgb($fill)" \) mask.png -composite \) \
            "$1" -compose CopyOpacity -composite "$2"
    else
        "$magick" "$1" \( -size "${side}x${side}" "xc:rgb($fill)" \) mask.png -composite "$2"
    fi
}
magick_copy() { "$magick" "$1" "$2"; }
zqhost_apply() { wine "$zqhost" apply "$1" "$2" --settings settings 2>zqhost.err; }
native_apply() { "$native_zqhost" apply "$1" "$2" --settings settings 2>zqhost.err; }

# Wall-clock milliseconds of one command; its own output goes to run.log.
milliseconds_of() {
    local start end
    start=$(date +%s%N)
    "$@" >>run.log 2>&1 || { echo "whole_process: failed: $*" >&2; cat run.log zqhost.err >&2 || true; exit 1; }
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

# The Windows program's own process: `wine` hands it to a process that is not
# its child. Found by its name and its mapping of the input in this bench's
# folder (its command line is not readable from outside, and its file handles
# live in the Wine server).
zqhost_pid() {
    local process name
    for process in /proc/[0-9]*; do
        read -r name 2>/dev/null <"$process/comm" || continue
        [ "$name" = zqhost.exe ] || continue
        grep -qF "$work/" "$process/maps" 2>/dev/null && { echo "${process#/proc/}"; return 0; }
    done
    return 1
}

# measure IN OUT: runs zqhost and prints "milliseconds peak-KiB cpu-ticks": the
# largest VmHWM read from its status while it ran, and the processor time it
# had used by the last look (in clock ticks).
measure() {
    local start end pid="" peak=0 ticks=0 hwm used
    start=$(date +%s%N)
    zqhost_apply "$1" "$2" >>run.log &
    local runner=$!
    while kill -0 "$runner" 2>/dev/null; do
        [ -n "$pid" ] || pid=$(zqhost_pid || true)
        if [ -n "$pid" ]; then
            hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
            [ -n "$hwm" ] && [ "$hwm" -gt "$peak" ] && peak=$hwm
            used=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null || true)
            [ -n "$used" ] && ticks=$used
        fi
        sleep 0.05
    done
    wait "$runner" || { echo "whole_process: zqhost failed on $1" >&2; cat zqhost.err >&2; exit 1; }
    end=$(date +%s%N)
    echo "$(((end - start) / 1000000)) $peak $ticks"
}

# native_measure IN OUT: runs the native zqhost under /usr/bin/time -v and
# prints "milliseconds peak-KiB cpu-seconds".
native_measure() {
    /usr/bin/time -v -o time.log "$native_zqhost" apply "$1" "$2" --settings settings 2>zqhost.err >>run.log ||
        { echo "whole_process: the native zqhost failed on $1" >&2; cat zqhost.err >&2; exit 1; }
    awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i] }
                /Maximum resident set size/ { peak = $2 }
                /User time|System time/ { cpu += $2 }
                END { printf "%d %d %.2f\n", s * 1000, peak, cpu }' time.log
}

# cores_busy MILLISECONDS TICKS: processor time over wall time.
cores_busy() { awk -v ms="$1" -v ticks="$2" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.1f", ticks / hz / (ms / 1000) }'; }

# median least most of the numbers on stdin
summary() { sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                                                 printf "%.2f %.2f %.2f", m, v[1], v[NR] }'; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
# Each pair: its key, the input file, the output's extension and the coder
# ImageMagick writes it with.
pairs=("bmp-bmp in.bmp bmp BMP3" "bmp-png in.bmp png PNG24" "png-png in.png png PNG24"
    "rgba-png rgba.png png PNG32" "deep-png deep.png png PNG48")
declare -A pair_names=([bmp-bmp]="BMP > BMP" [bmp-png]="BMP > PNG" [png-png]="PNG > PNG"
    [rgba-png]="RGBA PNG > PNG" [deep-png]="16-bit PNG > PNG")
declare -A report sizes peaks busy native_report native_peaks native_busy
for pair in "${pairs[@]}"; do
    read -r key input to coder <<<"$pair"
    count=$runs
    [ "$to" = png ] && count=$png_runs
    echo "whole_process: ${pair_names[$key]}, checking that the outputs agree" >&2
    read -r ms peak ticks <<<"$(measure "$input" "zq.$to")"
    magick_filter "$input" "$coder:im.$to"
    differing=$("$compare" -metric AE "zq.$to" "im.$to" null: 2>&1 || true)
    if [ "$differing" != 0 ]; then
        echo "whole_process: zqhost and ImageMagick differ in $differing pixels ($key)" >&2
        exit 1
    fi
    if [ "$to" = png ] && ! pngcheck -q "zq.$to" >pngcheck.log 2>&1; then
        echo "whole_process: pngcheck refuses zqhost's PNG: $(cat pngcheck.log)" >&2
        exit 1
    fi
    peaks[$key]=$((peak / 1024))
    busy[$key]=$(cores_busy "$ms" "$ticks")
    read -r ms peak cpu <<<"$(native_measure "$input" "native.$to")"
    if ! cmp -s "native.$to" "zq.$to"; then
        echo "whole_process: the native zqhost's $key output is not zqhost.exe's" >&2
        exit 1
    fi
    native_peaks[$key]=$((peak / 1024))
    native_busy[$key]=$(awk -v ms="$ms" -v cpu="$cpu" 'BEGIN { printf "%.1f", cpu / (ms / 1000) }')
    sizes[$key]="$(stat -c %s "zq.$to") $(stat -c %s "im.$to")"
    : >times
    for run in $(seq 1 "$count"); do
        echo "whole_process: ${pair_names[$key]}, run $run of $count" >&2
        z=$(milliseconds_of zqhost_apply "$input" "zq.$to")
        n=$(milliseconds_of native_apply "$input" "native.$to")
        m=$(milliseconds_of magick_filter "$input" "$coder:im.$to")
        c=$(milliseconds_of magick_copy "$input" "$coder:copy.$to")
        echo "$z $m $c $n" >>times
    done
    report[$key]="$(awk '{ print $1 / 1000 }' times | summary) $(awk '{ print $2 / 1000 }' times | summary) \
$(awk '{ print $3 / 1000 }' times | summary) $(awk '{ print $2 / $1 }' times | summary) \
$(awk '{ print $3 / $1 }' times | summary)"
    native_report[$key]="$(awk '{ print $4 / 1000 }' times | summary) $(awk '{ print $2 / $4 }' times | summary) \
$(awk '{ print $1 / $4 }' times | summary)"
    rm -f "copy.$to" "native.$to"
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# The large run: the 8192 x 8192 picture's rows, four to a row, make a
# 32768 x 2048 picture; sixteen of them one above the other make the input.
large_line=""
native_large_lines=()
large_needed_kib=$((6 * 1024 * 1024))
large_free_kib=$(free_kib_of "$work")
if [ "$side" != 8192 ]; then
    large_line="skipped: the pairs ran at $side x $side"
elif [ -z "$large_free_kib" ] || [ "$large_free_kib" -lt "$large_needed_kib" ]; then
    large_line="skipped: $work has $((${large_free_kib:-0} / 1024)) MiB free, the run needs $((large_needed_kib / 1024)) MiB"
else
    rm -f zq.bmp im.bmp im.png in.png rgba.png deep.png mask.png
    [ "$(od -An -tu4 -j10 -N4 in.bmp | tr -d ' ')" = 54 ] || { echo "whole_process: in.bmp has a colour table" >&2; exit 1; }
    echo "whole_process: making the $large_side x $large_side input (3 GiB)" >&2
    le32() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }
    pixel_bytes=$((large_side * large_side * 3))
    {
        printf 'BM'
        le32 $((54 + pixel_bytes))
        le32 0
        le32 54
        le32 40
        le32 "$large_side"
        le32 "$large_side"
        printf '\x01\x00\x18\x00'
        le32 0
        le32 "$pixel_bytes"
        le32 2835
        le32 2835
        le32 0
        le32 0
        for _ in $(seq 1 16); do tail -c +55 in.bmp; done  # its rows begin at byte 54
    } >large.bmp
    echo "whole_process: $large_side x $large_side BMP to PNG" >&2
    read -r large_ms large_peak large_ticks <<<"$(measure large.bmp large.png)"
    pngcheck -q large.png >pngcheck.log 2>&1 ||
        { echo "whole_process: pngcheck refuses the large PNG: $(cat pngcheck.log)" >&2; exit 1; }
    large_line="$(awk -v ms="$large_ms" 'BEGIN { printf "%.1f s", ms / 1000 }'), peak resident memory \
$((large_peak / 1024)) MiB, $(cores_busy "$large_ms" "$large_ticks") cores busy on average, \
PNG of $(stat -c %s large.png) bytes (pngcheck accepts it)"
    windows_sum=$(md5sum <large.png)
    rm -f large.png
    # The native zqhost: the same BMP to PNG (the same file as zqhost.exe's),
    # then PNG to PNG from what it wrote.
    for pair in "large.bmp large.png" "large.png large2.png"; do
        read -r from to <<<"$pair"
        echo "whole_process: $large_side x $large_side ${from##*.} to PNG, native" >&2
        read -r large_ms large_peak large_cpu <<<"$(native_measure "$from" "$to")"
        if [ "$from" = large.bmp ]; then
            [ "$(md5sum <"$to")" = "$windows_sum" ] ||
                { echo "whole_process: the native zqhost's large PNG is not zqhost.exe's" >&2; exit 1; }
            rm -f large.bmp
        else
            pngcheck -q "$to" >pngcheck.log 2>&1 ||
                { echo "whole_process: pngcheck refuses the native large PNG: $(cat pngcheck.log)" >&2; exit 1; }
        fi
        native_large_lines+=("$(echo "${from##*.}" | tr a-z A-Z) to PNG: \
$(awk -v ms="$large_ms" 'BEGIN { printf "%.1f s", ms / 1000 }'), peak resident memory $((large_peak / 1024)) MiB, \
$(awk -v ms="$large_ms" -v cpu="$large_cpu" 'BEGIN { printf "%.1f", cpu / (ms / 1000) }') cores busy on average")
    done
    rm -f large.png large2.png
fi

cores=$(nproc)
threads=$("$magick" -list resource | awk '/Thread/ { print $2 }')
echo
echo "Whole process, $side x $side with fine noise, pattern $pattern, fill $fill: zqhost apply (64-bit, under Wine,"
echo "PNG compressed on one thread per core: $cores cores) beside ImageMagick $("$magick" -version | awk 'NR == 1 { print $3 }')"
echo "($threads threads); outputs identical pixel for pixel. Load average before $load_before, after $load_after."
echo "Seconds and ratios: median (least..most) of the runs; a ratio is ImageMagick's time over zqhost's."
printf "%-16s %-19s %-19s %-19s %-19s %-19s %-12s %-12s %-12s %s\n" "in > out" "zqhost s" "ImageMagick s" \
    "IM copy s" "IM / zqhost" "IM copy / zqhost" "zqhost bytes" "IM bytes" "zqhost peak" "cores busy"
for pair in "${pairs[@]}"; do
    read -r key _ <<<"$pair"
    read -r zm zl zh mm ml mh cm cl ch rm rl rh qm ql qh <<<"${report[$key]}"
    read -r zq_bytes im_bytes <<<"${sizes[$key]}"
    printf "%-16s %-19s %-19s %-19s %-19s %-19s %-12s %-12s %-12s %s\n" "${pair_names[$key]}" "$zm ($zl..$zh)" \
        "$mm ($ml..$mh)" "$cm ($cl..$ch)" "$rm ($rl..$rh)" "$qm ($ql..$qh)" "$zq_bytes" "$im_bytes" \
        "${peaks[$key]} MiB" "${busy[$key]}"
done
echo "Large run, $large_side x $large_side BMP to PNG: $large_line"

echo
echo "The native zqhost (Linux, $(basename "$native_build") build, no Wine) on the same inputs, its outputs zqhost.exe's byte"
echo "for byte; seconds and ratios as above; peak resident memory from /usr/bin/time -v."
printf "%-16s %-19s %-19s %-19s %-12s %s\n" "in > out" "native s" "IM / native" "Wine / native" "native peak" \
    "cores busy"
for pair in "${pairs[@]}"; do
    read -r key _ <<<"$pair"
    read -r nm nl nh im il ih wm wl wh <<<"${native_report[$key]}"
    printf "%-16s %-19s %-19s %-19s %-12s %s\n" "${pair_names[$key]}" "$nm ($nl..$nh)" "$im ($il..$ih)" "$wm ($wl..$wh)" \
        "${native_peaks[$key]} MiB" "${native_busy[$key]}"
done
if [ ${#native_large_lines[@]} -eq 0 ]; then
    echo "Large runs, native: $large_line"
else
    for line in "${native_large_lines[@]}"; do echo "Large run, native, $large_side x $large_side $line"; done
fi

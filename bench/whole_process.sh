#!/usr/bin/env bash
# The whole process: `zqhost apply` on an 8192 x 8192 image beside ImageMagick
# producing the same image (the tiled pattern's blue channel thresholded into a
# mask, the fill colour composited through it) and beside ImageMagick's plain
# copy of the same file, as BMP in and out and as PNG in and out. The outputs
# are checked to be identical pixel for pixel before anything is timed.
#
#   bench/whole_process.sh [BUILD_DIR]    (inside scripts/with-wine; BUILD_DIR: build/win64)
#
# ZQ_BENCH_RUNS (default 5) and ZQ_BENCH_PNG_RUNS (default 3) set the number of
# runs; the runs of the three commands alternate, so that they see the machine
# alike. The files live in memory-backed storage (/dev/shm) when there is
# room, so that neither side waits for the disk; ZQ_BENCH_DIR chooses a folder.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build/win64}" && pwd)
runs=${ZQ_BENCH_RUNS:-5}
png_runs=${ZQ_BENCH_PNG_RUNS:-3}
magick=/usr/bin/convert
compare=/usr/bin/compare
side=8192
pattern=mesh1.bmp
fill=200,40,0

zqhost="$build/bin/zqhost.exe"
pattern_file="$build/bin/zq_mesh/$pattern"
sample="$build/share/sample.png"
for needed in "$zqhost" "$pattern_file" "$sample" "$magick" "$compare"; do
    [ -e "$needed" ] || { echo "whole_process: missing $needed" >&2; exit 1; }
done
command -v wine >/dev/null || { echo "whole_process: run it inside scripts/with-wine" >&2; exit 1; }

# About 1.5 GB of files: the input twice, three outputs of each format.
parent=${ZQ_BENCH_DIR:-}
if [ -z "$parent" ]; then
    parent="$build"
    free_kib=$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')
    [ -n "$free_kib" ] && [ "$free_kib" -gt 3000000 ] && parent=/dev/shm
fi
work=$(mktemp -d "$parent/zq_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# Debian's policy refuses images this large (and would spill them to disk);
# this one lets ImageMagick keep them in memory.
mkdir magick
cat >magick/policy.xml <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE policymap [
  <!ELEMENT policymap (policy)*>
  <!ATTLIST policymap xmlns CDATA #FIXED ''>
  <!ELEMENT policy EMPTY>
  <!ATTLIST policy xmlns CDATA #FIXED '' domain NMTOKEN #REQUIRED
    name NMTOKEN #IMPLIED pattern CDATA #IMPLIED rights NMTOKEN #IMPLIED
    stealth NMTOKEN #IMPLIED value CDATA #IMPLIED>
]>
<policymap>
  <policy domain="resource" name="memory" value="8GiB"/>
  <policy domain="resource" name="map" value="16GiB"/>
  <policy domain="resource" name="width" value="64KP"/>
  <policy domain="resource" name="height" value="64KP"/>
  <policy domain="resource" name="area" value="4GP"/>
  <policy domain="resource" name="disk" value="16GiB"/>
</policymap>
EOF
export MAGICK_CONFIGURE_PATH="$work/magick"

echo "whole_process: making the $side x $side input (the sample scene, enlarged, with some noise)" >&2
"$magick" "$sample" -filter Triangle -resize "${side}x${side}!" -attenuate 0.2 +noise Uniform \
    -type TrueColor BMP3:in.bmp
"$magick" in.bmp PNG24:in.png
wine "$zqhost" config --pattern "$pattern" --color "$fill" --settings settings >/dev/null

# The same image through ImageMagick: the fill everywhere, laid over the input
# through the mask of the tiled pattern's ink.
magick_filter() {
    "$magick" "$1" \( -size "${side}x${side}" "xc:rgb($fill)" \) \
        \( -size "${side}x${side}" "tile:$pattern_file" -channel B -separate +channel -threshold 0 -negate \) \
        -composite -type TrueColor "$2"
}
magick_copy() { "$magick" "$1" -type TrueColor "$2"; }
zqhost_apply() { wine "$zqhost" apply "$1" "$2" --settings settings 2>zqhost.err; }

# Wall-clock seconds of one command; its own output goes to run.log.
seconds_of() {
    local start end
    start=$(date +%s%N)
    "$@" >>run.log 2>&1 || { echo "whole_process: failed: $*" >&2; cat run.log zqhost.err >&2 || true; exit 1; }
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

# median least most of the numbers on stdin
summary() { sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                                                 printf "%.2f %.2f %.2f", m, v[1], v[NR] }'; }

declare -A report
for format in bmp png; do
    count=$runs
    [ "$format" = png ] && count=$png_runs
    input=in.$format
    coder=BMP3
    [ "$format" = png ] && coder=PNG24
    echo "whole_process: $format in and out, checking that the outputs agree" >&2
    zqhost_apply "$input" "zq.$format"
    magick_filter "$input" "$coder:im.$format"
    differing=$("$compare" -metric AE "zq.$format" "im.$format" null: 2>&1 || true)
    if [ "$differing" != 0 ]; then
        echo "whole_process: zqhost and ImageMagick differ in $differing pixels ($format)" >&2
        exit 1
    fi
    : >times
    for run in $(seq 1 "$count"); do
        echo "whole_process: $format run $run of $count" >&2
        z=$(seconds_of zqhost_apply "$input" "zq.$format")
        m=$(seconds_of magick_filter "$input" "$coder:im.$format")
        c=$(seconds_of magick_copy "$input" "$coder:copy.$format")
        echo "$z $m $c" >>times
    done
    report[$format]="$(awk '{ print $1 / 1000 }' times | summary) $(awk '{ print $2 / 1000 }' times | summary) \
$(awk '{ print $3 / 1000 }' times | summary) $(awk '{ print $2 / $1 }' times | summary) \
$(awk '{ print $3 / $1 }' times | summary)"
done

threads=$("$magick" -list resource | awk '/Thread/ { print $2 }')
echo
echo "Whole process, $side x $side, pattern $pattern, fill $fill: zqhost apply (64-bit, under Wine)"
echo "beside ImageMagick $("$magick" -version | awk 'NR == 1 { print $3 }') ($threads threads); outputs identical pixel for pixel."
echo "Seconds and ratios: median (least..most) of the runs; a ratio is ImageMagick's time over zqhost's."
printf "%-7s %-20s %-20s %-20s %-20s %-20s\n" "format" "zqhost s" "ImageMagick s" "IM copy s" \
    "IM / zqhost" "IM copy / zqhost"
for format in bmp png; do
    read -r zm zl zh mm ml mh cm cl ch rm rl rh qm ql qh <<<"${report[$format]}"
    printf "%-7s %-20s %-20s %-20s %-20s %-20s\n" "$format" "$zm ($zl..$zh)" "$mm ($ml..$mh)" \
        "$cm ($cl..$ch)" "$rm ($rl..$rh)" "$qm ($ql..$qh)"
done

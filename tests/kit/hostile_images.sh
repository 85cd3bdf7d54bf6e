#!/usr/bin/env bash
# Hostile image files: small sound files whose headers are made to claim far
# more than their bytes hold (a PNG, a baseline and a progressive JPEG, a
# TIFF and an RLE BMP), and a tiled TIFF whose tiles claim to be taller than
# the picture. The host tests source it for write_hostile_images; run as
#
#   hostile_images.sh PNG JPEG PROGRESSIVE_JPEG TIFF TILED_TIFF RLE_BMP OUT_DIR
#
# it writes the set into OUT_DIR (the fuzz seeds). Perl is there wherever
# exiftool is.

# claim_png IN W H OUT: the PNG's header says W x H (its CRC made right).
claim_png() {
    perl -MCompress::Zlib -e 'local $/; open my $f, "<", $ARGV[0] or die; binmode $f; my $d = <$f>;
        substr($d, 16, 8) = pack("NN", $ARGV[1], $ARGV[2]);
        substr($d, 29, 4) = pack("N", crc32(substr($d, 12, 17))); binmode STDOUT; print $d' "$1" "$2" "$3" >"$4"
}

# claim_jpeg IN W H OUT: the JPEG's frame header (baseline or progressive)
# says W x H.
claim_jpeg() {
    perl -e 'local $/; open my $f, "<", $ARGV[0] or die; binmode $f; my $d = <$f>; my $at = 2;
        while ($at + 4 < length $d) { my ($m, $n) = unpack("xCn", substr($d, $at, 4));
            if ($m == 0xC0 || $m == 0xC2) { substr($d, $at + 5, 4) = pack("nn", $ARGV[2], $ARGV[1]); last }
            $at += 2 + $n } binmode STDOUT; print $d' "$1" "$2" "$3" >"$4"
}

# tiff_entry IN TAG VALUE OUT: the little-endian TIFF's first directory's
# entry TAG made a LONG of VALUE.
tiff_entry() {
    perl -e 'local $/; open my $f, "<", $ARGV[0] or die; binmode $f; my $d = <$f>;
        my $dir = unpack("V", substr($d, 4, 4)); my $count = unpack("v", substr($d, $dir, 2));
        for my $k (0 .. $count - 1) { my $at = $dir + 2 + 12 * $k;
            substr($d, $at + 2, 10) = pack("vVV", 4, 1, $ARGV[2]) if unpack("v", substr($d, $at, 2)) == $ARGV[1] }
        binmode STDOUT; print $d' "$1" "$2" "$3" >"$4"
}

# claim_bmp IN W H OUT: the BMP's info header says W x H.
claim_bmp() {
    perl -e 'local $/; open my $f, "<", $ARGV[0] or die; binmode $f; my $d = <$f>;
        substr($d, 18, 8) = pack("VV", $ARGV[1], $ARGV[2]); binmode STDOUT; print $d' "$1" "$2" "$3" >"$4"
}

# write_hostile_images PNG JPEG PROGRESSIVE_JPEG TIFF TILED_TIFF RLE_BMP OUT_DIR:
# tall.png (20000 x 2147483647), column.png (1 x 2147483647), wide.png
# (715827882 x 1), huge.jpg (65500 x 65500), large.jpg (4000 x 4000),
# progressive.jpg (16000 x 16000), tall.tif (its width x 65535),
# tall_tiles.tif (tiles 1048576 high) and rle.bmp (50000 x 50000).
write_hostile_images() {
    local out=$7
    claim_png "$1" 20000 2147483647 "$out/tall.png" &&
        claim_png "$1" 1 2147483647 "$out/column.png" &&
        claim_png "$1" 715827882 1 "$out/wide.png" &&
        claim_jpeg "$2" 65500 65500 "$out/huge.jpg" &&
        claim_jpeg "$2" 4000 4000 "$out/large.jpg" &&
        claim_jpeg "$3" 16000 16000 "$out/progressive.jpg" &&
        tiff_entry "$4" 257 65535 "$out/tall.tif" &&
        tiff_entry "$5" 323 1048576 "$out/tall_tiles.tif" &&
        claim_bmp "$6" 50000 50000 "$out/rle.bmp"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    [ $# -eq 7 ] || { echo "usage: hostile_images.sh PNG JPEG PROGRESSIVE_JPEG TIFF TILED_TIFF RLE_BMP OUT_DIR" >&2; exit 2; }
    write_hostile_images "$@"
fi

#!/usr/bin/env bash
# The shipped zip, as a user gets it: unpacked into a fresh folder, its host
# run under Wine against its own plug-in and patterns.
#
#   dist_tests.sh CASE
#
# ctest runs one CASE per test inside scripts/with-wine. The environment names
# ZQ_DIST_ZIP, ZQ_VERSION, ZQ_BITS (32 or 64), ZQ_VERSION_PROBE,
# ZQ_MAKE_PATTERNS (the pattern generator), ZQ_BUILT_PLUGIN, ZQ_BUILT_HOST and
# ZQ_SCRATCH. Exit 0 when every check of the case held, 1 when one failed.
set -u

source "$(dirname "$0")/../zqhost_checks.sh"

case_name=$1
scratch="$ZQ_SCRATCH/$case_name"
rm -rf "$scratch"
mkdir -p "$scratch"

finish() {
    [ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
    exit 0
}

# The files the zip must hold beside the patterns, and nothing else.
top_level_files=(ZQ_MESH.dll zqhost.exe LIESMICH.txt README.txt LICENSE.txt)

# Unpacks the zip into a fresh folder, $package; zq then runs its host.
unpack() {
    package="$scratch/plugins"
    zqhost_program="$package/zqhost.exe"
    rm -rf "$package"
    mkdir -p "$package"
    unzip -q "$ZQ_DIST_ZIP" -d "$package" || fail "unzip could not unpack $ZQ_DIST_ZIP"
}

case "$case_name" in

contents)
    # Exactly the listed files, the patterns being the generator's set.
    "$ZQ_MAKE_PATTERNS" "$scratch/generated" || fail "the pattern generator failed"
    expected=$( {
        printf '%s\n' "${top_level_files[@]}" zq_mesh/
        (cd "$scratch/generated" && find . -type f | sed 's|^\./|zq_mesh/|')
    } | LC_ALL=C sort)
    listed=$(unzip -Z1 "$ZQ_DIST_ZIP" | LC_ALL=C sort)
    [ "$listed" = "$expected" ] ||
        fail "the zip's entries differ from the expected ones:
$(diff <(echo "$expected") <(echo "$listed"))"
    unzip -tq "$ZQ_DIST_ZIP" >/dev/null || fail "the zip does not pass unzip's own check"

    # Byte for byte what was built and generated, so a stale zip shows.
    unpack
    cmp -s "$package/ZQ_MESH.dll" "$ZQ_BUILT_PLUGIN" || fail "ZQ_MESH.dll is not the one built"
    cmp -s "$package/zqhost.exe" "$ZQ_BUILT_HOST" || fail "zqhost.exe is not the one built"
    diff -r "$scratch/generated" "$package/zq_mesh" >/dev/null ||
        fail "zq_mesh\\ differs from the generator's pattern set"
    # The licence is the project's, with Windows line ends.
    cmp -s <(tr -d '\r' <"$package/LICENSE.txt") "$(dirname "$0")/../../LICENSE" || fail "LICENSE.txt is not LICENSE"
    [ "$(grep -c $'\r$' "$package/LICENSE.txt")" = "$(wc -l <"$package/LICENSE.txt")" ] ||
        fail "LICENSE.txt has lines without CRLF"
    ;;

notes)
    # Both notes open in any Notepad: UTF-8 with a byte order mark, CRLF line
    # ends; the version and the bitness are filled in.
    unpack
    other_bits=$((96 - ZQ_BITS))
    for note in LIESMICH.txt README.txt; do
        file="$package/$note"
        [ -s "$file" ] || { fail "$note is missing or empty"; continue; }
        [ "$(head -c 3 "$file" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
            fail "$note does not start with the UTF-8 byte order mark"
        iconv -f UTF-8 -t UTF-8 "$file" >/dev/null 2>&1 || fail "$note is not valid UTF-8"
        [ "$(tail -c 2 "$file" | od -An -tx1 | tr -d ' ')" = 0d0a ] ||
            fail "$note does not end with a CRLF line end"
        bare=$(tr -d '\r' <"$file" | wc -l)
        crlf=$(grep -c $'\r$' "$file")
        [ "$bare" = "$crlf" ] || fail "$note: $((bare - crlf)) line(s) end without CR"
        grep -n '@[A-Z_]*@' "$file" && fail "$note has placeholders left"
        first_line=$(head -n 1 "$file" | tr -d '\r' | sed 's/^\xef\xbb\xbf//')
        grep -q "^ZQ_MESH $ZQ_VERSION, $ZQ_BITS[- ][Bb]it$" <<<"$first_line" ||
            fail "$note's first line is '$first_line'"
        grep -qF "zq_mesh-$ZQ_VERSION-win$other_bits.zip" "$file" ||
            fail "$note does not point a $other_bits-bit editor to its zip"
    done
    ;;

version_info)
    # The properties of both files: the project's version, their own names.
    unpack
    IFS=. read -r major minor patch <<<"$ZQ_VERSION"
    for row in "ZQ_MESH.dll dll" "zqhost.exe app"; do
        file=${row% *}
        type=${row#* }
        wine "$ZQ_VERSION_PROBE" "$package/$file" >"$scratch/probe" 2>"$scratch/probe_err" ||
            { fail "$file: no version resource: $(cat "$scratch/probe_err")"; continue; }
        info=$(tr -d '\r' <"$scratch/probe")
        for line in "file version: $major.$minor.$patch.0" \
            "product version: $major.$minor.$patch.0" \
            "file type: $type" \
            "translation: 0407 04B0" \
            "FileVersion: $ZQ_VERSION" \
            "ProductVersion: $ZQ_VERSION" \
            "ProductName: ZQ_MESH" \
            "InternalName: $file" \
            "LegalCopyright: Copyright (c) 2026 The ZQ_MESH authors, MIT License" \
            "OriginalFilename: $file"; do
            grep -qxF -- "$line" <<<"$info" || fail "$file: no line '$line' in:
$info"
        done
        # A description in German, its umlaut intact.
        grep -q '^FileDescription: .*für' <<<"$info" ||
            fail "$file: description missing or garbled: $(grep FileDescription <<<"$info")"
    done
    ;;

title)
    # The host finds the plug-in beside it, and the plug-in its string.
    unpack
    zq title
    expect_status 0 "title"
    [ "$(head -n 1 <<<"$out")" = Muster ] || fail "title printed: $out"
    ;;

apply)
    unpack
    # 75 x 53: odd sizes, larger than every pattern, so that tiling shows.
    "$MAGICK" -size 53x75 gradient:red-blue -rotate 90 \( -size 75x53 gradient:lime-black \) \
        -compose plus -composite -depth 8 "PNG24:$scratch/in.png" || fail "ImageMagick: source"

    # Without settings: the default pattern in black.
    zq apply "$scratch/in.png" "$scratch/default.png" --settings "$scratch/fresh_settings"
    expect_status 0 "apply with the defaults"
    expected_image "$scratch/in.png" "$package/zq_mesh/mesh1.bmp" 0,0,0 "$scratch/default_expected.png"
    same_pixels "$scratch/default.png" "$scratch/default_expected.png" "defaults"

    # Every packaged pattern, through the packaged plug-in.
    count=0
    for pattern_file in "$package"/zq_mesh/*.bmp; do
        [ -e "$pattern_file" ] || break
        name=$(basename "$pattern_file")
        settings="$scratch/settings_$name"
        zq config --pattern "$name" --color 200,40,0 --settings "$settings"
        expect_status 0 "config --pattern $name"
        zq apply "$scratch/in.png" "$scratch/$name.png" --settings "$settings"
        expect_status 0 "apply with $name"
        expected_image "$scratch/in.png" "$pattern_file" 200,40,0 "$scratch/$name.expected.png"
        same_pixels "$scratch/$name.png" "$scratch/$name.expected.png" "$name"
        count=$((count + 1))
    done
    [ "$count" -gt 0 ] || fail "no pattern in the packaged zq_mesh\\"
    ;;

*)
    echo "dist_tests.sh: unknown case '$case_name'" >&2
    exit 2
    ;;
esac

finish

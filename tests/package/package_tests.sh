#!/usr/bin/env bash
# The Debian package, checked as a user gets it.
#
#   package_tests.sh CASE
#
#   build          makes the package into ZQ_PACKAGE_DIR with
#                  packaging/build-deb, as "make deb" does
#   contents       its control fields, its files and nothing else, its md5sums
#   installed_run  unpacked with dpkg -x into a folder away from the build and
#                  run from there with a clean environment: the programs must
#                  find their library and patterns by themselves
#   lintian        Debian's package checker reports no error or warning
#   pkg_config     a C host built with the package's pkg-config flags links
#                  the library, runs the filter and finds the library where
#                  the package puts it
#
# The environment names the build's parts: ZQ_BUILD_DEB, ZQ_PACKAGE_DIR, ZQ_VERSION, ZQ_SOURCE_DIR, ZQ_BUILD_DIR, ZQ_MAKE_PATTERNS,
# ZQ_MAKE_SAMPLE. Exit 0 when every check held, 1 when one failed.
set -u

source "$(dirname "$0")/../zqhost_checks.sh"

case_name=$1
architecture=$(dpkg --print-architecture)
deb="$ZQ_PACKAGE_DIR/zq-mesh_${ZQ_VERSION}_${architecture}.deb"

# The case's folder lies outside the source and build folders, so that a path
# into them found in the package or used by its programs stands out.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zq-package-$case_name.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
case "$scratch/" in
"$ZQ_SOURCE_DIR"/* | "$ZQ_BUILD_DIR"/*)
    echo "the scratch folder $scratch lies in the source or build folder; set TMPDIR elsewhere" >&2
    exit 1
    ;;
esac
root="$scratch/root"
library_dir="$root/usr/lib/zq_mesh"
plugin_path=usr/lib/gimp/2.0/plug-ins/zq-mesh/zq-mesh

# The shipped pattern set as the generator writes it.
generated_patterns() {
    "$ZQ_MAKE_PATTERNS" "$scratch/generated" >/dev/null || fail "make-patterns failed"
    (cd "$scratch/generated" && ls -1 -- *.bmp)
}

unpack() {
    dpkg -x "$deb" "$root" || fail "dpkg -x $deb failed"
}

case_build() {
    rm -rf "$ZQ_PACKAGE_DIR"
    if ! "$ZQ_BUILD_DEB" "$ZQ_BUILD_DIR" "$ZQ_PACKAGE_DIR" >"$scratch/build.log" 2>&1; then
        cat "$scratch/build.log" >&2
        fail "build-deb could not make the package"
    fi
    [ -f "$deb" ] || fail "no $deb; the package folder holds: $(ls "$ZQ_PACKAGE_DIR" 2>&1)"
}

expect_field() {
    local value
    value=$(dpkg-deb -f "$deb" "$1")
    [ "$value" = "$2" ] || fail "control field $1 is '$value', expected '$2'"
}

# The package that holds the library file at path, whichever of the merged
# /lib and /usr/lib spellings dpkg has it under.
owning_package() {
    local path=$1 candidate owner
    for candidate in "$path" "$(readlink -f "$path")" "/usr$path" "${path#/usr}"; do
        owner=$(dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1)
        if [ -n "$owner" ]; then
            echo "$owner"
            return 0
        fi
    done
    return 1
}

check_control() {
    expect_field Package zq-mesh
    expect_field Version "$ZQ_VERSION"
    expect_field Architecture "$architecture"
    expect_field Section graphics
    expect_field Priority optional
    expect_field Homepage ""
    grep -qE '^.+ <[^ @]+@[^ @]+>$' <<<"$(dpkg-deb -f "$deb" Maintainer)" ||
        fail "the Maintainer field is not 'Name <address>': $(dpkg-deb -f "$deb" Maintainer)"

    # dpkg -I shows the short description, the long one below it, and the dependencies.
    local info
    info=$(dpkg -I "$deb")
    grep -qxF " Description: $(sed -n 's/^Description: //p' "$ZQ_SOURCE_DIR/packaging/deb/control")" <<<"$info" ||
        fail "dpkg -I lacks the short description: $info"
    grep -qF "  ZQ_MESH lays a small bitmap pattern over the whole image," <<<"$info" ||
        fail "dpkg -I lacks the long description: $info"
    grep -q '^ Depends: ' <<<"$info" || fail "dpkg -I shows no Depends line: $info"

    # Every library the programs link is a dependency, as is the sheet's font.
    local depends names elf needed path package
    depends=$(dpkg-deb -f "$deb" Depends)
    # One space before and after each name (tr leaves one at the end).
    names=" $(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/ //g' | tr '\n' ' ')"
    [[ "$names" == *" fonts-liberation "* ]] || fail "Depends lacks fonts-liberation: $depends"
    for elf in "$root/usr/bin/zqhost" "$library_dir/libzq_mesh.so.$ZQ_VERSION"; do
        for needed in $(readelf -d "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
            path=$(ldd "$elf" | awk -v name="$needed" '$1 == name { print $3 }')
            package=$(owning_package "$path") || { fail "no package holds $needed ($path)"; continue; }
            [[ "$names" == *" $package "* ]] || fail "Depends lacks $package, which holds $needed of $elf: $depends"
        done
    done
}

check_files() {
    local expected actual
    expected=$(
        {
            printf '%s\n' usr/bin/zqhost usr/include/zq_mesh.h \
                usr/lib/zq_mesh/libzq_mesh.so usr/lib/zq_mesh/libzq_mesh.so.1 \
                "usr/lib/zq_mesh/libzq_mesh.so.$ZQ_VERSION" \
                usr/share/doc/zq-mesh/README.md usr/share/doc/zq-mesh/copyright \
                usr/share/doc/zq-mesh/changelog.gz usr/share/man/man1/zqhost.1.gz \
                usr/share/bash-completion/completions/zqhost \
                "$plugin_path" "usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/pkgconfig/zq-mesh.pc"
            generated_patterns | sed 's|^|usr/lib/zq_mesh/zq_mesh/|'
        } | LC_ALL=C sort
    )
    actual=$(cd "$root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
    [ "$expected" = "$actual" ] ||
        fail "the package's files differ from the expected ones: $(diff <(echo "$expected") <(echo "$actual"))"

    # The library as Debian lays one out: the names a host opens and the
    # soname link, both to the versioned file, whose soname is the link's.
    [ "$(readlink "$library_dir/libzq_mesh.so")" = libzq_mesh.so.1 ] ||
        fail "libzq_mesh.so links to '$(readlink "$library_dir/libzq_mesh.so")'"
    [ "$(readlink "$library_dir/libzq_mesh.so.1")" = "libzq_mesh.so.$ZQ_VERSION" ] ||
        fail "libzq_mesh.so.1 links to '$(readlink "$library_dir/libzq_mesh.so.1")'"
    readelf -d "$library_dir/libzq_mesh.so.$ZQ_VERSION" | grep -qF 'Library soname: [libzq_mesh.so.1]' ||
        fail "the library's soname is not libzq_mesh.so.1"

    # The files are the project's own, as made or written.
    local name
    for name in $(generated_patterns); do
        cmp -s "$scratch/generated/$name" "$library_dir/zq_mesh/$name" || fail "pattern $name differs from the generator's"
    done
    cmp -s "$ZQ_SOURCE_DIR/include/zq_mesh.h" "$root/usr/include/zq_mesh.h" || fail "the header differs"
    cmp -s "$ZQ_SOURCE_DIR/README.md" "$root/usr/share/doc/zq-mesh/README.md" || fail "the README differs"
    cmp -s "$ZQ_SOURCE_DIR/packaging/deb/copyright" "$root/usr/share/doc/zq-mesh/copyright" || fail "copyright differs"
    cmp -s "$ZQ_SOURCE_DIR/packaging/zqhost.bash-completion" "$root/usr/share/bash-completion/completions/zqhost" ||
        fail "the bash completion differs from packaging/zqhost.bash-completion"
    # The licence, in Debian's machine-readable form: the MIT (Expat) text of LICENSE.
    grep -qxF "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
        "$root/usr/share/doc/zq-mesh/copyright" || fail "copyright is not in the machine-readable format"
    # The text of the last License paragraph, its continuation lines unfolded.
    cmp -s <(awk '/^License: Expat$/ { text = ""; next } { text = text $0 "\n" } END { printf "%s", text }' \
        "$root/usr/share/doc/zq-mesh/copyright" | sed 's/^ //; s/^\.$//') <(tail -n +5 "$ZQ_SOURCE_DIR/LICENSE") ||
        fail "copyright's licence text is not LICENSE's"
    zcat "$root/usr/share/man/man1/zqhost.1.gz" | cmp -s "$ZQ_SOURCE_DIR/packaging/zqhost.1" - ||
        fail "the manual page differs from packaging/zqhost.1"
    zcat "$root/usr/share/doc/zq-mesh/changelog.gz" | head -n 1 | grep -qF "zq-mesh ($ZQ_VERSION)" ||
        fail "the changelog's latest entry is not version $ZQ_VERSION"

    # Nothing points back into the build: no run-time search path, no path
    # of the source or build folder in any file, every file root's.
    local elf
    for elf in "$root/usr/bin/zqhost" "$library_dir/libzq_mesh.so.$ZQ_VERSION"; do
        ! readelf -d "$elf" | grep -qE 'RPATH|RUNPATH' || fail "$elf has a run-time search path"
    done
    # The GIMP plug-in finds the library by a run path from its own folder,
    # and its libraries are recommended with GIMP, not required.
    [ "$(readelf -d "$root/$plugin_path" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')" = '$ORIGIN/../../../../zq_mesh' ] ||
        fail "the plug-in's run path is not \$ORIGIN/../../../../zq_mesh"
    local recommends
    recommends=$(dpkg-deb -f "$deb" Recommends)
    [[ " $recommends," == *" gimp,"* && "$recommends" == *libgimp2.0* ]] ||
        fail "Recommends lacks gimp or the plug-in's libraries: $recommends"
    [[ "$(dpkg-deb -f "$deb" Depends)" != *gimp* ]] || fail "Depends names GIMP's libraries"
    local mentions
    mentions=$(grep -rlF -e "$ZQ_SOURCE_DIR" -e "$ZQ_BUILD_DIR" "$root")
    [ -z "$mentions" ] || fail "files name the source or build folder: $mentions"
    local not_root
    not_root=$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')
    [ -z "$not_root" ] || fail "entries not owned by root: $not_root"

    # md5sums covers every file and matches it.
    dpkg-deb -e "$deb" "$scratch/control" || fail "dpkg-deb -e failed"
    (cd "$root" && md5sum --check --quiet "$scratch/control/md5sums") || fail "md5sums does not match the files"
    local summed files
    summed=$(awk '{ print $2 }' "$scratch/control/md5sums" | LC_ALL=C sort)
    files=$(cd "$root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
    [ "$summed" = "$files" ] || fail "md5sums lists other files: $(diff <(echo "$files") <(echo "$summed"))"
}

case_contents() {
    unpack
    check_control
    check_files
}

# Runs the installed zqhost from a folder of its own with nothing of the
# user's or the build's environment; the loader writes what it loads into
# $scratch/trace. Extra NAME=VALUE words before the arguments go into the
# environment.
installed_zq() {
    local environment=()
    while [[ "${1:-}" == *=* && "$1" != -* ]]; do
        environment+=("$1")
        shift
    done
    zqhost_launcher=(env -i -C "$scratch/run" HOME="$scratch/home" TMPDIR="$scratch/tmp" PATH=/usr/bin:/bin
        LD_DEBUG=libs LD_DEBUG_OUTPUT="$scratch/trace/zqhost" "${environment[@]}")
    zq "$@"
}

case_installed_run() {
    unpack
    zqhost_program="$root/usr/bin/zqhost"
    local installed_patterns="$library_dir/zq_mesh"
    mkdir -p "$scratch/run" "$scratch/home" "$scratch/tmp" "$scratch/trace" "$scratch/in" "$scratch/expected" \
        "$scratch/out"
    "$ZQ_MAKE_SAMPLE" "$scratch/in/sample.png" >/dev/null || fail "make-sample failed"
    cp "$scratch/in/sample.png" "$scratch/in/a.png"
    "$MAGICK" "$scratch/in/sample.png" -type truecolor "BMP3:$scratch/in/b.bmp" || fail "ImageMagick could not write b.bmp"

    installed_zq --version
    expect_status 0 "--version"
    [ "$(head -n 1 <<<"$out")" = "zqhost $ZQ_VERSION" ] || fail "--version printed '$out'"
    grep -qF "MIT License" <<<"$out" || fail "--version names no licence: $out"

    installed_zq title
    expect_status 0 title
    [ "$out" = $'Muster\n1 10' ] || fail "title printed '$out'"

    # The patterns are the installed ones, found beside the installed library.
    installed_zq patterns
    expect_status 0 patterns
    head -n 1 <<<"$out" | grep -qF "patterns in $installed_patterns/," ||
        fail "patterns lists another folder than $installed_patterns/: $out"
    local listed
    listed=$(awk 'NR > 2 && $1 ~ /\.bmp$/ { print $1 } NR > 2 && $1 == "*" && $2 ~ /\.bmp$/ { print $2 }' <<<"$out")
    [ "$listed" = "$(generated_patterns)" ] || fail "patterns lists '$listed', not the shipped set"
    grep -qE '^\* mesh1\.bmp ' <<<"$out" || fail "patterns does not mark mesh1.bmp, the default: $out"

    # Without settings: mesh1.bmp in black.
    installed_zq apply "$scratch/in/sample.png" "$scratch/out/default.png"
    expect_status 0 "apply with the defaults"
    expected_image "$scratch/in/sample.png" "$installed_patterns/mesh1.bmp" 0,0,0 "$scratch/expected/default.png"
    same_pixels "$scratch/expected/default.png" "$scratch/out/default.png" "apply with the defaults"

    # The settings in $XDG_CONFIG_HOME/zq_mesh/, then a batch that reads them.
    local config="$scratch/config"
    installed_zq XDG_CONFIG_HOME="$config" config --pattern dots2.bmp --color 200,40,0
    expect_status 0 config
    [ "$(stat -c %s "$config/zq_mesh/zq_mesh.dat" 2>/dev/null)" = 272 ] ||
        fail "config wrote no 272-byte $config/zq_mesh/zq_mesh.dat"
    [ ! -e "$scratch/home/.config/zq_mesh/zq_mesh.dat" ] || fail "config wrote into ~/.config with XDG_CONFIG_HOME set"

    installed_zq XDG_CONFIG_HOME="$config" apply "$scratch/in/a.png" "$scratch/in/b.bmp" --out-dir "$scratch/out/batch"
    expect_status 0 "the batch"
    local input
    for input in a.png b.bmp; do
        expected_image "$scratch/in/$input" "$installed_patterns/dots2.bmp" 200,40,0 "$scratch/expected/$input.png"
        same_pixels "$scratch/expected/$input.png" "$scratch/out/batch/$input" "the batch's $input"
    done

    # The installed completion offers the installed patterns, found from the
    # installed zqhost as zqhost finds them.
    local completed
    completed=$(
        HOME="$scratch/home"
        source "$root/usr/share/bash-completion/completions/zqhost"
        COMP_WORDS=("$root/usr/bin/zqhost" apply --pattern mesh)
        COMP_CWORD=3
        _zqhost
        printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' '
    )
    [ "$completed" = "$(generated_patterns | grep '^mesh' | LC_ALL=C sort | tr '\n' ' ')" ] ||
        fail "the installed completion offers '$completed' for --pattern mesh"

    # What the loader brought in: the installed library, and nothing of the
    # source or build folders.
    local loaded
    loaded=$(cat "$scratch"/trace/zqhost.* | sed -n 's/.*calling init: //p' | sort -u)
    grep -qxF "$(readlink -f "$library_dir/libzq_mesh.so")" <<<"$(xargs -r readlink -f <<<"$loaded")" ||
        fail "the installed libzq_mesh.so was never loaded; the loader brought in: $loaded"
    local strays
    strays=$(grep -F -e "$ZQ_SOURCE_DIR" -e "$ZQ_BUILD_DIR" <<<"$loaded")
    [ -z "$strays" ] || fail "files of the build were loaded: $strays"
}

# A host of the native interface as its author builds one: the flags from
# zq-mesh.pc name the package's folders; with the unpacked root as the
# prefix they build a C host that links -lzq_mesh, finds the library by its
# run path alone and runs the filter.
case_pkg_config() {
    unpack
    local multiarch flags
    multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    export PKG_CONFIG_LIBDIR="$root/usr/lib/$multiarch/pkgconfig"
    flags=$(pkg-config --cflags --libs zq-mesh) || fail "pkg-config knows no zq-mesh"
    [[ " $flags " == *" -L/usr/lib/zq_mesh -Wl,-rpath,/usr/lib/zq_mesh -lzq_mesh "* ]] ||
        fail "zq-mesh.pc gives '$flags', not the package's library folder"
    flags=$(pkg-config --define-variable=prefix="$root/usr" --cflags --libs zq-mesh)
    cat >"$scratch/host.c" <<'C'
#include <stdio.h>
#include <string.h>
#include <zq_mesh.h>

/* An 8 x 8 white image painted with the default pattern: some pixels take
   the colour, others stay white. */
static unsigned char image[8][8 * 3];

static int read_row(void *context, int32_t row, uint8_t *pixels, int32_t width)
{
    (void)context;
    memcpy(pixels, image[row], 3 * (size_t)width);
    return 1;
}

static int write_row(void *context, int32_t row, const uint8_t *pixels, int32_t width)
{
    (void)context;
    memcpy(image[row], pixels, 3 * (size_t)width);
    return 1;
}

int main(void)
{
    const char *reason = NULL;
    ZqMeshJob job;
    int painted = 0, white = 0, x, y;
    memset(image, 255, sizeof image);
    memset(&job, 0, sizeof job);
    job.width = 8;
    job.height = 8;
    job.pattern = "mesh1.bmp";
    job.red = 10, job.green = 20, job.blue = 30;
    job.read_row = read_row;
    job.write_row = write_row;
    if (zq_mesh_run(&job, &reason) != ZQ_MESH_DONE) {
        printf("zq_mesh_run: %s\n", reason ? reason : "?");
        return 1;
    }
    for (y = 0; y < 8; ++y)
        for (x = 0; x < 8; ++x) {
            const unsigned char *p = &image[y][3 * x];
            painted += p[0] == 30 && p[1] == 20 && p[2] == 10;
            white += p[0] == 255 && p[1] == 255 && p[2] == 255;
        }
    printf("%d painted %d white\n", painted, white);
    return painted + white == 64 && painted > 0 && white > 0 ? 0 : 1;
}
C
    # shellcheck disable=SC2086 # the flags are words
    cc -std=c99 -Wall -Werror -o "$scratch/host" "$scratch/host.c" $flags 2>"$scratch/cc.txt" ||
        fail "the host did not build with '$flags': $(cat "$scratch/cc.txt")"
    [ -x "$scratch/host" ] || return
    local ran
    ran=$(env -i "$scratch/host" 2>&1) || fail "the host failed: $ran"
    ldd "$scratch/host" | grep -qF "libzq_mesh.so.1 => $library_dir/libzq_mesh.so.1" ||
        fail "the host does not load the package's library by its soname: $(ldd "$scratch/host")"
}

case_lintian() {
    lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$scratch/lintian.txt" 2>&1
    local status=$?
    cat "$scratch/lintian.txt"
    [ "$status" -eq 0 ] || fail "lintian reports errors or warnings (status $status)"
}

case "$case_name" in
build) case_build ;;
contents) case_contents ;;
installed_run) case_installed_run ;;
lintian) case_lintian ;;
pkg_config) case_pkg_config ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac

[ "$failures" -eq 0 ]

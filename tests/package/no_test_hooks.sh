#!/usr/bin/env bash
# A shipped program carries none of the test builds' hooks and counters: the
# functions that imageio/imageio_testing.h and platform/posix/posix_testing.h
# declare live in memory_testing.cpp and posix_testing.cpp, which only the
# tests, fuzz targets, benchmarks and tools link.
#
#   no_test_hooks.sh NM SHIPPED_FILE SHIPPED_SYMBOL [TEST_LIBRARY...]
#
# NM is the nm of SHIPPED_FILE's target. SHIPPED_FILE must define
# SHIPPED_SYMBOL (a function of its own, so its symbol table is there to be
# read) and none of the hooks. The test libraries, where given, must define
# every hook between them: so a hook's name read wrongly from a header fails
# the check rather than passing it. Exit 0 when every check held, 1 when one
# failed.
set -u

nm_program=$1
shipped=$2
shipped_symbol=$3
shift 3

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The functions a testing header declares, one a line: "TYPE Name(...);".
hooks=$(sed -n 's/^[a-z_0-9]\+ \**\([A-Z][A-Za-z0-9]*\)(.*);$/\1/p' \
    "$source_dir/imageio/imageio_testing.h" "$source_dir/platform/posix/posix_testing.h")
[ "$(wc -w <<<"$hooks")" -ge 2 ] || fail "found no hooks in the testing headers: '$hooks'"

# The functions a file defines, demangled, without their parameters.
defined() {
    "$nm_program" -C --defined-only "$1" 2>/dev/null | sed -n 's/^[0-9a-fA-F]* *[TtWw] \([A-Za-z0-9_:]*\)(.*/\1/p' |
        sort -u
}

shipped_functions=$(defined "$shipped")
grep -qxF "$shipped_symbol" <<<"$shipped_functions" ||
    fail "$shipped shows no $shipped_symbol: its symbol table cannot be read"

if [ $# -gt 0 ]; then
    test_functions=$(for library in "$@"; do defined "$library"; done | sort -u)
    for hook in $hooks; do
        grep -qxF "$hook" <<<"$test_functions" || fail "no test library defines $hook: $*"
    done
fi

for hook in $hooks; do
    grep -qxF "$hook" <<<"$shipped_functions" && fail "$shipped carries the test hook $hook"
done

[ "$failures" -eq 0 ] && echo "$shipped: $(wc -w <<<"$hooks") test hooks looked for, none there"
[ "$failures" -eq 0 ]

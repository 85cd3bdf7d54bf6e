#!/usr/bin/env bash
# The manual page packaging/zqhost.1 against the native zqhost's own usage
# text (ZQHOST): groff renders it without a warning; its synopsis holds every
# usage line; its COMMANDS section has an entry for each command and nothing
# else, listing every option that command's usage lists; its OPTIONS section
# has each option with the value name the usage gives; its EXIT STATUS
# section has every status of host/base/exit_codes.h.
# The environment names ZQHOST and ZQ_SOURCE_DIR.
set -u

source "$(dirname "$0")/../zqhost_checks.sh"

page="$ZQ_SOURCE_DIR/packaging/zqhost.1"

warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns: $warnings"

# Plain text, one line per paragraph (a line length no paragraph reaches), no
# hyphenation, so that every name stands whole on its line.
text=$({ sed -n '1,/^\.TH/p' "$page"; echo .nh; sed '1,/^\.TH/d' "$page"; } |
    groff -man -Tascii -P-cbou -rLL=2000n 2>/dev/null)
[ -n "$text" ] || fail "groff rendered nothing"

# section NAME: the lines of one section, its heading left out.
section() {
    awk -v name="$1" '/^[A-Z]/ { inside = ($0 == name); next } inside' <<<"$text"
}

# The entries of a section: each tag line (indented 7) with the text below it.
# entry SECTION TAG prints the entry whose tag line starts with TAG as a word.
entry() {
    section "$1" | awk -v tag="$2" '
        /^       [^ ]/ { line = substr($0, 8); inside = (line == tag || index(line, tag " ") == 1) }
        inside'
}

usage_of() { "$ZQHOST" help "$1" 2>&1; }

# The commands from "zqhost help": two spaces, the name, its summary.
commands=$("$ZQHOST" help 2>&1 | awk '/^commands:/ { inside = 1; next } inside && /^  [a-z]/ { print $1 }')
[ -n "$commands" ] || fail "zqhost help lists no commands"

synopsis=$(section SYNOPSIS)
option_entries=$(section OPTIONS | grep -E '^       -' | sed 's/^       //')
for command in $commands; do
    usage=$(usage_of "$command")
    # The usage lines: "usage: zqhost ..." and the lines lined up under it.
    while IFS= read -r line; do
        grep -qF -- "       $line" <<<"$synopsis" || fail "SYNOPSIS lacks '$line' of zqhost help $command"
    done < <(awk '/^usage: / { print substr($0, 8); next } /^       zqhost / { print substr($0, 8) }' <<<"$usage")

    described=$(entry COMMANDS "$command")
    [ -n "$described" ] || { fail "COMMANDS has no entry for $command"; continue; }
    # The options: "  --name VALUE   help", the value left out for a switch,
    # "-x, " before the name of one with a short form.
    while read -r short option value; do
        [ "$short" = - ] && short="" || short="$short, "
        [[ "$described" =~ (^|[^-a-z])"$option"([^-a-z]|$) ]] ||
            fail "the COMMANDS entry of $command does not name $option"
        grep -qxF -- "$short$option${value:+ $value}" <<<"$option_entries" ||
            fail "OPTIONS has no entry '$short$option${value:+ $value}'"
    done < <(sed -n '/^options:/,$ {
        s/^  \(-[a-zA-Z]\), \(--[^ ]*\( [^ ][^ ]*\)\{0,1\}\)  .*/\1 \2/p
        s/^  \(--[^ ]*\( [^ ][^ ]*\)\{0,1\}\)  .*/- \1/p
    }' <<<"$usage")
done

# No command in the page that zqhost lacks; --version is an option of its own.
for tag in $(section COMMANDS | awk '/^       [^ ]/ { print $1 }' | sort -u); do
    [ "$tag" = --version ] && { "$ZQHOST" --version >/dev/null 2>&1 || fail "zqhost --version fails"; continue; }
    grep -qxF -- "$tag" <<<"$commands" || fail "COMMANDS describes '$tag', which zqhost help does not list"
done

exit_statuses=$(section "EXIT STATUS" | awk '/^       [0-9]+ / { print $1 }')
statuses=$(sed -n 's/^constexpr int kExit[A-Za-z]* = \([0-9]*\);.*/\1/p' "$ZQ_SOURCE_DIR/host/base/exit_codes.h")
[ -n "$statuses" ] || fail "no exit status read from host/base/exit_codes.h"
for status in $statuses; do
    grep -qxF "$status" <<<"$exit_statuses" || fail "EXIT STATUS lacks $status"
done

[ "$failures" -eq 0 ]

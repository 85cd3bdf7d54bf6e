#!/usr/bin/env bash
# The bash completion of packaging/zqhost.bash-completion, run in bash over
# the native zqhost as it stands (ZQHOST, with libzq_mesh.so and its zq_mesh/
# beside it): each line of words gives the completions expected of its last
# word. ZQ_SOURCE_DIR and ZQ_SCRATCH name the tree and a folder of its own.
# Exit 0 when every case held, 1 when one failed.
set -u

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

scratch="$ZQ_SCRATCH/completion"
rm -rf "$scratch"
mkdir -p "$scratch/home/.local/share/zq_mesh/patterns" "$scratch/work/folder" "$scratch/plugin/zq_mesh"
export HOME="$scratch/home"
unset XDG_DATA_HOME
cp "$(dirname "$ZQHOST")/zq_mesh/dots1.bmp" "$HOME/.local/share/zq_mesh/patterns/dotsmine.bmp"
cp "$(dirname "$ZQHOST")/libzq_mesh.so" "$scratch/plugin/"
cp "$(dirname "$ZQHOST")/zq_mesh/hatch.bmp" "$scratch/plugin/zq_mesh/only.bmp"
touch "$scratch/work/-dash.png" "$scratch/work/mine.bmp" "$scratch/work/photo.jpg"
cd "$scratch/work" || exit 1

source "$ZQ_SOURCE_DIR/packaging/zqhost.bash-completion"
complete -p zqhost | grep -qF -- "-F _zqhost" || fail "zqhost is not completed by _zqhost"

# complete_words WORD...: COMPREPLY for the last word, sorted, one line.
complete_words() {
    COMP_WORDS=("$ZQHOST" "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _zqhost
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'
}

# words|expected completions, sorted
cases=(
    "|--help --version apply config help options patterns title"   # 1: the commands
    "pa|patterns"                                                   # 2
    "apply --no|--no-clobber"                                       # 3: an option of the command
    "config -|--color --force --help --pattern --plugin --settings" # 4: that command's only
    # 5: every option and short flag apply's usage lists
    "apply -|$({ "$ZQHOST" help apply | grep -oE '^  (-[a-z], )?--[a-z-]+' | tr -d ',' | tr ' ' '\n' | grep .
        echo --help; } | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')"
    "apply --format |bmp jpeg jpg png tif tiff"                     # 6: the formats written
    "apply --format = t|tif tiff"                                   # 7: after '=', as bash breaks the words
    "apply --format=j|jpeg jpg"                                     # 8: after '=' in one word
    "apply --subsampling 4|420 422 444"                             # 9: a value's alternatives
    "apply --compression l|lzw"
    "apply --pattern dots|dots1.bmp dots2.bmp dots3.bmp dotsmine.bmp"  # 11: both pattern folders
    "apply --plugin $scratch/plugin/libzq_mesh.so --pattern |dotsmine.bmp only.bmp"  # 12: that plug-in's
    "apply --pattern ./mi|./mine.bmp"                               # 13: a path is a file
    "apply --out-dir fo|folder"                                     # 14: a folder
    "apply --color |"                                               # 15: nothing to offer
    "apply -j |"                                                    # a short option's value: no file names
    "apply --jobs=|"
    "apply in.png -- -|-dash.png"                                   # 16: after -- only files
    "apply ph|photo.jpg"                                            # 17: an input
    "help c|config"
    "title --plugin x --|--help --plugin"
)
for row in "${cases[@]}"; do
    words=${row%%|*}
    expected=${row#*|}
    read -ra list <<<"$words"
    # A trailing space asks for the next, empty word.
    [[ $words == *" " || -z $words ]] && list+=("")
    got=$(complete_words "${list[@]}")
    [ "$got" = "$expected" ] || fail "'$words': completed '$got', expected '$expected'"
done

[ "$failures" -eq 0 ]

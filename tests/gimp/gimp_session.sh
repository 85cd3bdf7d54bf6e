# Sourced by the GIMP tests: GIMP 2.10 headless with a private profile and a
# private HOME, the plug-in of the build found through plug-in-path, every
# start under a timeout (GIMP waits forever when its batch goes wrong), and
# Script-Fu's markers looked for in what it printed, since its exit status is
# always 0.
#   ZQ_GIMP_PLUGINS   folder whose zq-mesh/zq-mesh is the plug-in
#   ZQ_GIMP_TEMPLATE  a profile GIMP made once (made here when missing)

ZQ_GIMP_TIMEOUT=${ZQ_GIMP_TIMEOUT:-300}

# A fresh session folder: DIR/home and DIR/profile, the profile copied from
# the template (a first start in an empty profile takes twice as long).
zq_gimp_session() {
    local dir=$1
    rm -rf "$dir"
    mkdir -p "$dir/home"
    if [ -n "${ZQ_GIMP_TEMPLATE:-}" ] && [ -d "$ZQ_GIMP_TEMPLATE" ]; then
        cp -a "$ZQ_GIMP_TEMPLATE" "$dir/profile"
    else
        mkdir -p "$dir/profile"
    fi
    # The folders GIMP writes data into, so that it has nothing to complain of.
    mkdir -p "$dir/profile/"{brushes,dynamics,gradients,palettes,patterns,tool-presets,mypaint-brushes}
    printf '(plug-in-path "%s:${gimp_plug_in_dir}/plug-ins")\n' "$ZQ_GIMP_PLUGINS" > "$dir/profile/gimprc"
}

# Runs the Script-Fu file in the session's GIMP; what GIMP printed goes to LOG.
# Gives 1 when GIMP did not end within the timeout.
zq_gimp_batch() {
    local dir=$1 script=$2 log=$3
    HOME="$dir/home" GIMP2_DIRECTORY="$dir/profile" XDG_CACHE_HOME="$dir/home/.cache" \
        XDG_DATA_HOME="$dir/home/.local/share" XDG_CONFIG_HOME="$dir/home/.config" \
        timeout --kill-after=10 "$ZQ_GIMP_TIMEOUT" \
        gimp-console-2.10 -i -d -f --batch-interpreter plug-in-script-fu-eval \
        -b "(load \"$script\")" -b '(gimp-quit 0)' > "$log" 2>&1 < /dev/null
    local status=$?
    if [ $status -eq 124 ] || [ $status -eq 137 ]; then
        echo "GIMP did not end within ${ZQ_GIMP_TIMEOUT} s; its output:" >&2
        cat "$log" >&2
        return 1
    fi
    return 0
}

# The Script-Fu helpers every job starts with: loading and saving PNG files,
# and zq-case, which runs a case and prints "ZQ-CASE name done" or
# "ZQ-CASE name failed" (an error in it is caught).
zq_gimp_prelude() {
    cat <<'SCHEME'
(define (zq-load path) (car (gimp-file-load RUN-NONINTERACTIVE path path)))
(define (zq-save image drawable path)
  (file-png-save2 RUN-NONINTERACTIVE image drawable path path 0 9 0 0 0 0 0 1 0))
(define (zq-say text) (gimp-message text))
(define (zq-case name thunk)
  (catch (zq-say (string-append "ZQ-CASE " name " failed"))
         (thunk)
         (zq-say (string-append "ZQ-CASE " name " done"))))
SCHEME
}

# 0 when the log holds the marker line.
zq_gimp_marked() {
    grep -q -F -- "$2" "$1"
}

# The number of pixels in which two pictures differ (all channels, every
# depth), or a text when they cannot be compared.
zq_pixels_differing() {
    /usr/bin/compare -metric AE "$1" "$2" null: 2>&1
}

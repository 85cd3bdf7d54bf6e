# Sourced by the bench scripts: where a run's files go.

# free_kib_of PATH: the KiB free on PATH's file system (nothing when unknown).
free_kib_of() { df -Pk "$1" 2>/dev/null | awk 'NR == 2 { print $4 }'; }

# bench_parent_folder FALLBACK NEEDED_KIB: $ZQ_BENCH_DIR when set, else
# memory-backed /dev/shm when it has NEEDED_KIB free (so that no side waits
# for the disk), else FALLBACK.
bench_parent_folder() {
    if [ -n "${ZQ_BENCH_DIR:-}" ]; then
        echo "$ZQ_BENCH_DIR"
        return
    fi
    local free_kib
    free_kib=$(free_kib_of /dev/shm)
    if [ -n "$free_kib" ] && [ "$free_kib" -gt "$2" ]; then echo /dev/shm; else echo "$1"; fi
}

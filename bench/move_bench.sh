#!/usr/bin/env bash
# Moves within one file system: `arkistomo-cli sort --mode move` beside
# `mv` of the same files and one `sha256sum` pass over them (the move reads
# each file once for the manifest's digest), on two sets measured apart:
#   small  the 2000-file mixed corpus of make_corpus (about 110 MB)
#   large  three files of LARGE_MB MB each (random bytes, default 1024)
#
#   bench/move_bench.sh
#
# Environment: BUILD (default build-rel), WORK (default /tmp/arkistomo_move_bench,
# on the file system to measure), RUNS (default 3), SMALL_N (default 2000),
# LARGE_MB (default 1024).
#
# Every run moves a fresh copy of the set (made and synced untimed) into an
# empty destination on the same file system, with a warm cache. `mv` gets
# one call per folder of the set, so that it too moves file by file.
# Goal: run phase <= 2 x (mv + sha256sum).
set -euo pipefail
source "$(dirname "$0")/bench_lib.sh"

WORK=${WORK:-/tmp/arkistomo_move_bench}
RUNS=${RUNS:-3}
SMALL_N=${SMALL_N:-2000}
LARGE_MB=${LARGE_MB:-1024}
ensure_build
mkdir -p "$WORK"
SET="$WORK/set"
MOVING="$WORK/moving"
DST="$WORK/kohde"
LOG="$WORK/run.log"

fresh() { rm -rf "$MOVING" "$DST" && cp -a "$SET" "$MOVING" && mkdir -p "$DST" && sync; }

ark_once() {
    fresh
    "$CLI" sort "$MOVING" "$DST" --yes --timing --mode move --fallback-policy file_date >"$LOG" 2>&1 ||
        { cat "$LOG" >&2; return 1; }
    sed -n 's/^Ajon kesto: \([0-9.]*\) s$/\1/p' "$LOG"
}

mv_once() {
    fresh
    local start end
    start=$(now)
    find "$MOVING" -type f -print0 | xargs -0 -r sha256sum >/dev/null
    (cd "$MOVING" && find . -type d -print0 | while IFS= read -r -d '' d; do
        mkdir -p "$DST/$d"
        find "$d" -maxdepth 1 -type f -print0 | xargs -0 -r mv -n -t "$DST/$d"
    done)
    end=$(now)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}

measure() {
    local times=() i
    for ((i = 0; i < RUNS; i++)); do times+=("$("$1")"); done
    echo "$(median "${times[@]}") (runs: ${times[*]})"
}

bench_set() {
    echo "== $1: $(find "$SET" -type f | wc -l) files, $(du -sh "$SET" | cut -f1)"
    local ark ref
    ark=$(measure ark_once)
    ref=$(measure mv_once)
    echo "arkistomo sort --mode move (run phase): $ark"
    echo "mv + sha256sum:                         $ref"
    echo "ratio: $(ratio "${ark%% *}" "${ref%% *}") (goal <= 2)"
    echo
}

machine_line
echo "df: $(df -h "$WORK" | awk 'NR == 2 { print $4 " free on " $6 }')"
echo

rm -rf "$SET"
"$MAKE_CORPUS" "$SMALL_N" "$SET" | head -1
bench_set small

rm -rf "$SET" && mkdir -p "$SET/Videot"
for i in 1 2 3; do head -c "${LARGE_MB}M" /dev/urandom >"$SET/Videot/VID_2023060${i}_12000${i}.mp4"; done
bench_set large
rm -rf "$WORK"

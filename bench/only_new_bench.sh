#!/usr/bin/env bash
# Only-new and resume over many files of one size going to one folder (one
# camera's RAW month): each against the plain copy run of the same files.
#
#   bench/only_new_bench.sh
#
# Environment: BUILD (default build-rel), CLI_OVERRIDE (default $BUILD/arkistomo-cli),
# WORK (default /tmp/arkistomo_only_new_bench), N (default 5000 files),
# SIZE_KB (default 64), RUNS (default 3).
#
# Measured, run phase only (the scan is the same in all of them):
#   plain        sort into an empty destination
#   only-new     the same with --only-new: every file is searched for among
#                the files of its size that the run has just copied
#   again        --only-new into the destination the plain run filled: every
#                file is found and skipped
#   resume       a plain run killed (SIGKILL) half-way, then resumed; the
#                resumed run looks for each remaining file's copy first
# Warm cache, fresh destination for every run, `sync` untimed before each.
# Goal: only-new and resume within 1.5x the plain run.
set -euo pipefail
source "$(dirname "$0")/bench_lib.sh"

WORK=${WORK:-/tmp/arkistomo_only_new_bench}
N=${N:-5000}
SIZE_KB=${SIZE_KB:-64}
RUNS=${RUNS:-3}
# CLI=... measures another build (the same script before and after a change).
CLI=${CLI_OVERRIDE:-$CLI}
if [[ ! -x $CLI ]]; then
    (cd "$REPO" &&
        cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DARKISTOMO_BUILD_TESTS=OFF >/dev/null &&
        cmake --build "$BUILD" -j2 --target arkistomo-cli >/dev/null)
fi
SRC="$WORK/lahde"
DST="$WORK/kohde"
LOG="$WORK/run.log"
JOURNAL="$DST/Arkistomo_raportit/kesken_oleva_ajo.jsonl"

# N files of SIZE_KB KiB of random bytes each, all dated by their
# modification time to one day, so they all go to one folder.
make_source() {
    rm -rf "$SRC" && mkdir -p "$SRC"
    head -c $((N * SIZE_KB * 1024)) /dev/urandom |
        split -b $((SIZE_KB * 1024)) -d -a 6 --additional-suffix=.CR2 - "$SRC/IMG_"
    find "$SRC" -type f -exec touch -d '2024-06-15 12:00:00' {} +
}

fresh_dst() { rm -rf "$DST" && mkdir -p "$DST" && sync; }

sort_args() { echo sort "$SRC" "$DST" --yes --timing --fallback-policy file_date; }

# The run phase of the last command's log, in seconds.
run_phase() { sed -n 's/^Ajon kesto: \([0-9.]*\) s$/\1/p' "$LOG"; }

ark() {
    "$CLI" "$@" >"$LOG" 2>&1 || { cat "$LOG" >&2; return 1; }
    run_phase
}

plain_once() { fresh_dst; ark $(sort_args); }
only_new_once() { fresh_dst; ark $(sort_args) --only-new; }
again_once() {
    fresh_dst
    "$CLI" $(sort_args) >/dev/null 2>&1
    sync
    ark $(sort_args) --only-new
}

# Kills a plain run once half of the files have a journal line, then
# resumes it.
resume_once() {
    fresh_dst
    "$CLI" $(sort_args) >/dev/null 2>&1 &
    kill_at_outcomes $! "$JOURNAL" $((N / 2))
    sync
    ark resume "$DST" --yes --timing
    local copies
    copies=$(find "$DST" -name '*.CR2' | wc -l)
    if ((copies != N)); then
        echo "resume left $copies copies of $N files" >&2
        return 1
    fi
}

measure() {
    local times=() i
    for ((i = 0; i < RUNS; i++)); do times+=("$("$1")"); done
    echo "$(median "${times[@]}") (runs: ${times[*]})"
}

machine_line
make_source
echo "source: $N files of $SIZE_KB KiB, one size, one target folder"
find "$SRC" -type f -print0 | xargs -0 -r cat >/dev/null

plain=$(measure plain_once)
only_new=$(measure only_new_once)
again=$(measure again_once)
resume=$(measure resume_once)
echo "plain run phase:                 $plain"
echo "--only-new into an empty folder: $only_new"
echo "--only-new, every file there:    $again"
echo "resume after kill at half:       $resume"
p=${plain%% *}
echo "ratios to plain: only-new $(ratio "${only_new%% *}" "$p"), again $(ratio "${again%% *}" "$p")," \
    "resume $(ratio "${resume%% *}" "$p") (goal <= 1.5; resume handles only the second half)"
rm -rf "$WORK"

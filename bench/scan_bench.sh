#!/usr/bin/env bash
# Scan speed: `arkistomo-cli preview` on a mixed corpus of N files, beside
# exiftool reading the same tags from the same files. Each size is measured
# with two mixes: the camera mix of make_corpus (about one video in 230
# files) and a phone library's (one video in ten, --video-every 10).
#
#   bench/scan_bench.sh [N ...]          (default: 2000 20000)
#
# Environment: BUILD (default build-rel), WORK (default /tmp/arkistomo_bench),
# RUNS (measured runs, default 3), KEEP=1 keeps the corpora, MIXES (default
# "camera phone").
#
# Warm cache: every command runs once untimed first, then RUNS times; the
# median is reported. Dropping the page cache needs root on the host, so
# the figures are for files already in memory (metadata reading and process
# cost, not the disk).
set -euo pipefail
source "$(dirname "$0")/bench_lib.sh"

SIZES=("$@")
[[ ${#SIZES[@]} -gt 0 ]] || SIZES=(2000 20000)
read -r -a MIX_NAMES <<<"${MIXES:-camera phone}"
mix_options() { [[ $1 == phone ]] && echo "--video-every 10" || true; }
WORK=${WORK:-/tmp/arkistomo_bench}
RUNS=${RUNS:-3}
ensure_build
mkdir -p "$WORK"

EXIFTOOL_ARGS=(-r -fast -j -DateTimeOriginal -CreateDate -Make -Model)

measure() {  # median seconds of RUNS runs after one warm-up
    local times=() i
    time_once "$@" >/dev/null
    for ((i = 0; i < RUNS; i++)); do times+=("$(time_once "$@")"); done
    echo "$(median "${times[@]}") (runs: ${times[*]})"
}

# exiftool warns about files it cannot read; the warnings are not the
# subject here, and its JSON goes to /dev/null as the comparison asks.
run_exiftool() { exiftool "${EXIFTOOL_ARGS[@]}" "$1" >/dev/null 2>&1 || [[ $? -eq 1 ]]; }

machine_line
have exiftool && echo "exiftool: $(exiftool -ver)" || echo "exiftool: not installed (its columns are left out)"
echo

rows=()
for n in "${SIZES[@]}"; do
  for mix in "${MIX_NAMES[@]}"; do
    src="$WORK/scan_src_${n}_$mix" dst="$WORK/scan_dst_${n}_$mix"
    rm -rf "$src" "$dst"
    mkdir -p "$dst"
    echo "== N = $n, $mix mix"
    # shellcheck disable=SC2046
    "$MAKE_CORPUS" "$n" "$src" $(mix_options "$mix")
    log="$WORK/preview_$n.log"
    RUN_LOG=$log time_once "$CLI" preview "$src" "$dst" --yes >/dev/null
    found=$(sed -n 's/^Löydetty: \(.*\) tiedostoa.*/\1/p' "$log" | tr -cd '0-9')
    echo "preview: $(head -1 "$log")"
    echo "         $(sed -n 2p "$log")"

    ark=$(measure "$CLI" preview "$src" "$dst" --yes)
    ark_s=${ark%% *}
    echo "arkistomo-cli preview:          $ark s"
    novideo=$(measure "$CLI" preview "$src" "$dst" --yes --no-include-videos)
    echo "  same with --no-include-videos: $novideo s"
    exif_s="-" rel="-"
    if have exiftool; then
        exif=$(measure run_exiftool "$src")
        exif_s=${exif%% *}
        rel=$(ratio "$exif_s" "$ark_s")
        echo "exiftool ${EXIFTOOL_ARGS[*]}: $exif s"
    fi
    rate=$(awk -v f="$found" -v s="$ark_s" 'BEGIN { printf "%.0f", f / s }')
    rows+=("$(printf '%7s | %6s | %7s | %10s | %9s | %10s | %18s' "$n" "$mix" "$found" "$ark_s" "$rate" "$exif_s" "$rel")")
    [[ ${KEEP:-0} == 1 ]] || rm -rf "$src" "$dst" "$log"
    echo
  done
done

echo "Scan (warm cache, median of $RUNS runs)"
printf '%7s | %6s | %7s | %10s | %9s | %10s | %18s\n' "files" "mix" "media" "preview s" "files/s" "exiftool s" "exiftool/arkistomo"
for row in "${rows[@]}"; do echo "$row"; done
echo "goal: exiftool/arkistomo >= 10"
machine_line

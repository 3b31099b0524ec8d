#!/usr/bin/env bash
# Copy speed: `arkistomo-cli sort --yes --timing` beside cp -a (and, for
# the SHA-256 verification, cp -a plus one openssl pass over source and
# copy), on two sources measured separately:
#   small  the 2000-file mixed corpus of make_corpus (about 110 MB)
#   large  three files of LARGE_MB MB each (random bytes, default 300)
# and, where exiftool is installed, exiftool's own date-based copy into
# Year/Month folders beside the whole sort (scan + run) on the small corpus.
#
#   bench/sort_bench.sh
#
# Environment: BUILD (default build-rel), WORK (default /tmp/arkistomo_bench),
# RUNS (default 3), SMALL_N (default 2000), LARGE_MB (default 300).
#
# Warm cache: the source is read once before the runs and stays in the page
# cache (dropping it needs root on the host). Every run gets a fresh empty
# destination, and `sync` runs untimed before each run so that one run's
# dirty pages are not written back during the next. Neither arkistomo's
# copy mode nor cp -a syncs the copies; "cp -a + sync" shows what flushing
# them costs on this disk. Disk use peaks at about twice the source.
set -euo pipefail
source "$(dirname "$0")/bench_lib.sh"

WORK=${WORK:-/tmp/arkistomo_bench}
RUNS=${RUNS:-3}
SMALL_N=${SMALL_N:-2000}
LARGE_MB=${LARGE_MB:-300}
ensure_build
mkdir -p "$WORK"
DST="$WORK/sort_dst"

fresh_dst() { rm -rf "$DST" && mkdir -p "$DST" && sync; }

# One sort run into a fresh destination (policy, source, extra options):
# prints "scan run total" seconds.
ark_once() {
    local policy=$1 src=$2 start end log="$WORK/sort.log"
    shift 2
    fresh_dst
    start=$(now)
    "$CLI" sort "$src" "$DST" --yes --timing --verify-policy "$policy" "$@" >"$log" 2>&1 || {
        echo "arkistomo-cli sort failed:" >&2
        cat "$log" >&2
        return 1
    }
    end=$(now)
    if ! grep -q '^Järjestely valmis' "$log"; then
        cat "$log" >&2
        return 1
    fi
    local scan run
    scan=$(sed -n 's/^Esikatselun kesto: \([0-9.]*\) s$/\1/p' "$log")
    run=$(sed -n 's/^Ajon kesto: \([0-9.]*\) s$/\1/p' "$log")
    awk -v s="$scan" -v r="$run" -v a="$start" -v b="$end" 'BEGIN { printf "%s %s %.3f\n", s, r, b - a }'
}

# Median of each of the three columns over RUNS runs.
ark_measure() {
    local scans=() runs=() totals=() i line
    for ((i = 0; i < RUNS; i++)); do
        line=$(ark_once "$@")
        read -r s r t <<<"$line"
        scans+=("$s") runs+=("$r") totals+=("$t")
    done
    echo "$(median "${scans[@]}") $(median "${runs[@]}") $(median "${totals[@]}") (run phase: ${runs[*]})"
}

# A move deletes its source, so each move run gets a fresh copy of the set
# (made and synced untimed); prints the median run phase in seconds.
ark_move_measure() {
    local src=$1 runs=() i line
    for ((i = 0; i < RUNS; i++)); do
        rm -rf "$WORK/move_src" && cp -a "$src" "$WORK/move_src" && sync
        line=$(ark_once size_mtime "$WORK/move_src" --mode move)
        runs+=("$(echo "$line" | awk '{ print $2 }')")
    done
    rm -rf "$WORK/move_src"
    echo "$(median "${runs[@]}") (run phase: ${runs[*]})"
}

cp_plain() { cp -a "$1" "$DST/kopio"; }
cp_sync() { cp -a "$1" "$DST/kopio" && sync; }
cp_sha() {
    cp -a "$1" "$DST/kopio"
    find "$1" -type f -print0 | xargs -0 -r openssl dgst -sha256 >/dev/null
    find "$DST/kopio" -type f -print0 | xargs -0 -r openssl dgst -sha256 >/dev/null
}
# Images by DateTimeOriginal, videos by CreateDate, into DST/YYYY/MM; files
# without either land in DST itself. Exit code 1 only means some files had
# no date tags.
exiftool_copy() {
    exiftool -r -o "$DST/" -d "$DST/%Y/%m" '-Directory<CreateDate' '-Directory<DateTimeOriginal' "$1" \
        >"$WORK/exiftool.log" 2>&1 || [[ $? -eq 1 ]]
}

cmd_measure() {
    local times=() i start end
    for ((i = 0; i < RUNS; i++)); do
        fresh_dst
        start=$(now)
        "$@"
        end=$(now)
        times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')")
    done
    echo "$(median "${times[@]}") (runs: ${times[*]})"
}

warm() { find "$1" -type f -print0 | xargs -0 -r cat >/dev/null; }

declare -A R  # results by "set:what"

bench_set() {
    local set=$1 src=$2
    echo "== $set: $(find "$src" -type f | wc -l) files, $(du -sh "$src" | cut -f1)"
    warm "$src"
    mkdir -p "$WORK/warm_dst"  # an untimed preview warms the libraries too
    "$CLI" preview "$src" "$WORK/warm_dst" --yes >/dev/null 2>&1 || true
    rm -rf "$WORK/warm_dst"
    local out
    out=$(ark_measure size_mtime "$src"); echo "arkistomo sort size_mtime (scan run total): $out"; R[$set:ark_size]=$out
    out=$(ark_measure sha256 "$src"); echo "arkistomo sort sha256     (scan run total): $out"; R[$set:ark_sha]=$out
    out=$(ark_move_measure "$src"); echo "arkistomo sort --mode move (run phase):     $out"; R[$set:ark_move]=$out
    out=$(cmd_measure cp_plain "$src"); echo "cp -a:                     $out"; R[$set:cp]=$out
    out=$(cmd_measure cp_sync "$src"); echo "cp -a + sync:              $out"; R[$set:cp_sync]=$out
    out=$(cmd_measure cp_sha "$src"); echo "cp -a + openssl sha256 x2: $out"; R[$set:cp_sha]=$out
    if [[ $set == small ]]; then
        # The videos' share of the whole: this shows the rest alone.
        out=$(ark_measure size_mtime "$src" --no-include-videos)
        echo "  same, --no-include-videos:                   $out"
        R[$set:ark_novideo]=$out
    fi
    if [[ $set == small ]] && have exiftool; then
        out=$(cmd_measure exiftool_copy "$src")
        local copied expected
        copied=$(find "$DST" -type f | wc -l)
        expected=$(find "$src" -type f \( -iname '*.jp*g' -o -iname '*.png' -o -iname '*.cr2' -o -iname '*.xmp' -o -iname '*.mp4' \) | wc -l)
        echo "exiftool date copy:        $out; copied $copied of $expected media files ($(grep -c 'already exists' "$WORK/exiftool.log" || true) name clashes)"
        R[$set:exiftool]=$out
    fi
    rm -rf "$DST"
    echo
}

machine_line
echo "df before: $(df -h "$WORK" | awk 'NR == 2 { print $4 " free on " $6 }')"
echo

small="$WORK/sort_small"
rm -rf "$small"
"$MAKE_CORPUS" "$SMALL_N" "$small" | head -1
bench_set small "$small"
rm -rf "$small"

large="$WORK/sort_large"
rm -rf "$large"
mkdir -p "$large/Videot"
for i in 1 2 3; do
    head -c "${LARGE_MB}M" /dev/urandom >"$large/Videot/VID_2023060${i}_12000${i}.mp4"
done
bench_set large "$large"
rm -rf "$large"

col() { echo "${R[$1]}" | awk -v c="$2" '{ print $c }'; }

echo "Sort (warm cache, median of $RUNS runs, seconds)"
printf '%-6s | %-10s | %7s | %7s | %7s | %7s | %9s | %13s | %9s | %9s\n' \
    set verify scan run total "cp -a" "cp+sync" "cp+sha256x2" "run/cp" "run/ref"
for set in small large; do
    cp_s=$(col "$set:cp" 1)
    for v in size sha; do
        scan=$(col "$set:ark_$v" 1) run=$(col "$set:ark_$v" 2) total=$(col "$set:ark_$v" 3)
        if [[ $v == size ]]; then ref=$cp_s verify=size_mtime; else ref=$(col "$set:cp_sha" 1) verify=sha256; fi
        printf '%-6s | %-10s | %7s | %7s | %7s | %7s | %9s | %13s | %9s | %9s\n' "$set" "$verify" "$scan" "$run" \
            "$total" "$cp_s" "$(col "$set:cp_sync" 1)" "$(col "$set:cp_sha" 1)" "$(ratio "$run" "$cp_s")" \
            "$(ratio "$run" "$ref")"
    done
done
for set in small large; do
    echo "$set move: run phase $(col "$set:ark_move" 1) s vs cp -a + sync $(col "$set:cp_sync" 1) s:" \
        "$(ratio "$(col "$set:ark_move" 1)" "$(col "$set:cp_sync" 1)")x (a move flushes every copy and its journal line before deleting the original)"
done
echo "run/ref: size_mtime run phase / cp -a, sha256 run phase / (cp -a + openssl over source and copy)"
echo "goals: small size_mtime <= 1.3, large size_mtime <= 1.1, sha256 <= 1.1"
if [[ -n ${R[small:exiftool]:-} ]]; then
    et=$(col small:exiftool 1) whole=$(col small:ark_size 3)
    echo "exiftool date copy $et s vs whole arkistomo sort (scan + run, size_mtime) $whole s:" \
        "arkistomo is $(ratio "$et" "$whole")x faster (goal >= 10)"
    novideo=$(col small:ark_novideo 3)
    echo "  without the videos (--no-include-videos) the whole sort takes $novideo s: $(ratio "$et" "$novideo")x"
fi
machine_line

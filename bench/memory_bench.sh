#!/usr/bin/env bash
# Memory at scale: peak resident memory (GNU time's maximum RSS) and time
# per file of
#   preview       arkistomo-cli preview SRC DEST
#   preview-json  the same with --json FILE
#   sort          arkistomo-cli sort SRC DEST --yes --mode copy, into an
#                 empty destination
#   window        the window after a scan, offscreen (bench/window_scan_memory)
#   resume        arkistomo-cli resume DEST --yes of a copy sort killed
#                 (SIGKILL) once half of its files have a journal line: reads
#                 the stored state of every file, then copies the other half
# on libraries of about 2 000, 20 000 and 116 000 files. The first two are
# make_corpus libraries of their own; the largest is five hard-linked copies
# of a 23 000-file library (hard links: the files cost no disk space, and
# the walk and the metadata reading see five times the files).
#
#   bench/memory_bench.sh
#
# Needs GNU time (/usr/bin/time, Debian package "time"). Environment: BUILD
# (default build-rel, configured with -DARKISTOMO_BUILD_BENCH=ON), WORK
# (default /tmp/arkistomo_mem), SIZES (default "2000 20000 116000"; 116000
# stands for the hard-linked copies), BASE_N (default 23000), COPIES
# (default 5), WHAT (default "preview preview-json sort window"), KEEP=1
# keeps the libraries for the next run. WHAT=resume (or a list naming it)
# measures resuming too; it is not in the default list.
#
# Warm cache: every library is read once before it is measured. A copy sort
# of the largest library writes about 6.5 GB into WORK; each destination is
# removed after its run. One run per cell: the peak varies by a few MB
# between runs, the time by a few per cent.
set -euo pipefail
source "$(dirname "$0")/bench_lib.sh"

WORK=${WORK:-/tmp/arkistomo_mem}
read -r -a SIZE_LIST <<<"${SIZES:-2000 20000 116000}"
read -r -a WHAT_LIST <<<"${WHAT:-preview preview-json sort window}"
BASE_N=${BASE_N:-23000}
COPIES=${COPIES:-5}
WINDOW="$REPO/$BUILD/bench/window_scan_memory"
TIME=/usr/bin/time

if [[ ! -x $TIME ]] || ! $TIME -f '%M' true 2>/dev/null >/dev/null; then
    echo "GNU time is needed: apt-get install time" >&2
    exit 1
fi
ensure_build
if [[ ! -x $WINDOW ]]; then
    (cd "$REPO" && cmake --build "$BUILD" -j2 --target window_scan_memory >/dev/null)
fi
mkdir -p "$WORK"

# The library of a size: made once, kept with KEEP=1.
library() {
    local size=$1 folder
    if [[ $size -gt $BASE_N ]]; then
        folder="$WORK/lib_${COPIES}x$BASE_N"
        if [[ ! -d $folder ]]; then
            "$MAKE_CORPUS" "$BASE_N" "$WORK/lib_base" >/dev/null
            mkdir -p "$folder"
            for ((i = 1; i <= COPIES; i++)); do cp -al "$WORK/lib_base" "$folder/kopio_$i"; done
            rm -rf "$WORK/lib_base"
        fi
    else
        folder="$WORK/lib_$size"
        [[ -d $folder ]] || "$MAKE_CORPUS" "$size" "$folder" >/dev/null
    fi
    echo "$folder"
}

warm() { find "$1" -type f -print0 | xargs -0 -r cat >/dev/null; }

# One command under GNU time: prints "peak_kB seconds". Its own output goes
# to WORK/last.log, shown when it fails.
peak_of() {
    local log="$WORK/last.log" stats="$WORK/last.time"
    if ! XDG_CONFIG_HOME=$XDG_CONFIG_HOME $TIME -f '%M %e' -o "$stats" "$@" >"$log" 2>&1; then
        echo "failed: $*" >&2
        tail -20 "$log" >&2
        return 1
    fi
    tail -1 "$stats"
}

fresh() { rm -rf "$1" && mkdir -p "$1"; }

# A copy sort of SRC into DST killed once HALF files have a journal line.
kill_at_half() {
    XDG_CONFIG_HOME=$XDG_CONFIG_HOME "$CLI" sort "$1" "$2" --yes --mode copy >"$WORK/last.log" 2>&1 &
    kill_at_outcomes $! "$2/Arkistomo_raportit/kesken_oleva_ajo.jsonl" "$HALF"
}

measure() {
    local what=$1 src=$2 dst="$WORK/dst"
    fresh "$dst"
    case $what in
        preview) peak_of "$CLI" preview "$src" "$dst" --yes ;;
        preview-json) peak_of "$CLI" preview "$src" "$dst" --yes --json "$WORK/preview.json" ;;
        sort)
            peak_of "$CLI" sort "$src" "$dst" --yes --mode copy
            # A run that handled fewer files than it found is no measurement.
            local copied
            copied=$(find "$dst" -type f -not -path '*/Arkistomo_raportit/*' | wc -l)
            echo "  (sort copied $copied files)" >&2
            ;;
        window) QT_QPA_PLATFORM=offscreen peak_of "$WINDOW" "$src" "$dst" ;;
        resume)
            kill_at_half "$src" "$dst"
            peak_of "$CLI" resume "$dst" --yes
            # A run that ended before the kill leaves nothing to resume.
            grep -q '^Järjestely valmis' "$WORK/last.log" || echo "  (nothing was resumed)" >&2
            ;;
    esac
    rm -rf "$dst" "$WORK/preview.json"
}

machine_line
declare -A PEAK SECS COUNT
for size in "${SIZE_LIST[@]}"; do
    src=$(library "$size")
    COUNT[$size]=$(find "$src" -type f | wc -l)
    HALF=$((COUNT[$size] / 2))
    echo "== $size: ${COUNT[$size]} files in $src"
    warm "$src"
    for what in "${WHAT_LIST[@]}"; do
        read -r kb secs < <(measure "$what" "$src")
        PEAK[$size:$what]=$kb SECS[$size:$what]=$secs
        echo "$what: peak $(((kb + 512) / 1024)) MB, $secs s"
    done
    [[ ${KEEP:-0} == 1 ]] || rm -rf "$src"
done

echo
echo "Peak memory (MB) and cost per file (peak kB per file, wall-clock ms per file)"
echo "(+kB/f: what each file adds to the peak beyond the smallest size's)"
printf '%-13s' what
for size in "${SIZE_LIST[@]}"; do printf ' | %8s files: MB  kB/f +kB/f  ms/f' "${COUNT[$size]}"; done
echo
first=${SIZE_LIST[0]}
for what in "${WHAT_LIST[@]}"; do
    printf '%-13s' "$what"
    for size in "${SIZE_LIST[@]}"; do
        awk -v kb="${PEAK[$size:$what]}" -v s="${SECS[$size:$what]}" -v n="${COUNT[$size]}" \
            -v kb0="${PEAK[$first:$what]}" -v n0="${COUNT[$first]}" \
            'BEGIN { printf " | %20.0f %5.2f ", kb / 1024, kb / n
                     if (n > n0) printf "%5.2f", (kb - kb0) / (n - n0); else printf "%5s", "-"
                     printf " %5.3f", 1000 * s / n }'
    done
    echo
done
echo "goal: <= 150 MB at the largest size for every row; +kB/f no higher there than at 20 000"
machine_line

# Shared helpers of the benchmark scripts (sourced, not run).

# The Release build the scripts use; configure and build it when missing.
BUILD=${BUILD:-build-rel}
REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CLI="$REPO/$BUILD/arkistomo-cli"
MAKE_CORPUS="$REPO/$BUILD/bench/make_corpus"

ensure_build() {
    if [[ -x "$CLI" && -x "$MAKE_CORPUS" ]]; then return; fi
    (cd "$REPO" &&
        cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DARKISTOMO_BUILD_TESTS=OFF >/dev/null &&
        cmake --build "$BUILD" -j2 --target arkistomo-cli make_corpus >/dev/null)
}

now() { date +%s.%N; }

# Wall-clock seconds of one run of the command; its output goes to the
# file named by $RUN_LOG (or nowhere).
time_once() {
    local start end
    start=$(now)
    "$@" >"${RUN_LOG:-/dev/null}" 2>&1 || { echo "failed: $*" >&2; cat "${RUN_LOG:-/dev/null}" >&2; return 1; }
    end=$(now)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

# Kills (SIGKILL) the process PID once the run journal JOURNAL holds COUNT
# outcome lines, or lets it end; waits for it either way.
kill_at_outcomes() {
    local pid=$1 journal=$2 count=$3
    while kill -0 "$pid" 2>/dev/null; do
        if [[ -f $journal ]] && (($(grep -c '"outcome"' "$journal" || true) >= count)); then
            kill -9 "$pid"
            break
        fi
        sleep 0.02
    done
    wait "$pid" 2>/dev/null || true
}

have() { command -v "$1" >/dev/null 2>&1; }

machine_line() {
    echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
    echo "load:    $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) at $(date '+%H:%M:%S')"
}

# A settings folder of our own, so the benchmark never touches the user's.
export XDG_CONFIG_HOME=${XDG_CONFIG_HOME_BENCH:-/tmp/arkistomo_bench_config}
mkdir -p "$XDG_CONFIG_HOME"

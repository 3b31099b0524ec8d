#!/usr/bin/env bash
# The analysis tools beside the programs a user would pick instead, in the
# same run on the same files:
#   exact duplicates: tools_bench duplicates  vs  jdupes -r
#                     arkistomo-cli duplicates vs jdupes -r, on the photos
#                     with copies and on a make_corpus library (CORPUS files)
#   similar images:   tools_bench similar     vs  findimagedupes -R
# Both sides get a warm page cache (one untimed run first); each is timed
# three times and the median is printed.
#
#   bench/tools_bench.sh            # 2 000 photos
#   PHOTOS=400 bench/tools_bench.sh
#   CORPUS=2000 (the default)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/bench_lib.sh"

PHOTOS=${PHOTOS:-2000}
CORPUS=${CORPUS:-2000}
WORK=${WORK:-/tmp/arkistomo_tools_bench}
TOOLS="$REPO/$BUILD/bench/tools_bench"

if [[ ! -x "$TOOLS" ]]; then
    (cd "$REPO" &&
        cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DARKISTOMO_BUILD_TESTS=OFF \
            -DARKISTOMO_BUILD_BENCH=ON >/dev/null &&
        cmake --build "$BUILD" -j2 --target tools_bench >/dev/null)
fi

PHOTO_DIR="$WORK/photos_$PHOTOS"
if [[ ! -d "$PHOTO_DIR" ]]; then
    echo "making $PHOTOS photos in $PHOTO_DIR ..."
    "$TOOLS" make-photos "$PHOTOS" "$PHOTO_DIR"
fi
# The duplicate corpus: the photos, and every fourth of them copied again.
DUP_DIR="$WORK/dups_$PHOTOS"
if [[ ! -d "$DUP_DIR" ]]; then
    mkdir -p "$DUP_DIR/kopiot"
    cp -r "$PHOTO_DIR" "$DUP_DIR/kuvat"
    i=0
    for f in "$PHOTO_DIR"/*.jpg; do
        if (( i % 4 == 0 )); then cp "$f" "$DUP_DIR/kopiot/"; fi
        i=$((i + 1))
    done
fi

machine_line
echo "photos: $PHOTOS ($(du -sh "$PHOTO_DIR" | cut -f1)); duplicate corpus: $(find "$DUP_DIR" -type f | wc -l) files ($(du -sh "$DUP_DIR" | cut -f1))"

bench() {  # name command...
    local name=$1; shift
    RUN_LOG=/dev/null time_once "$@" >/dev/null  # warm-up
    local runs=()
    for _ in 1 2 3; do runs+=("$(time_once "$@")"); done
    local m
    m=$(median "${runs[@]}")
    printf '%-28s %8.3f s   (runs: %s)\n' "$name" "$m" "${runs[*]}" >&2
    echo "$m"
}

echo "--- exact duplicates"
"$TOOLS" duplicates "$DUP_DIR"
ours_d=$(bench "arkistomo duplicates" "$TOOLS" duplicates "$DUP_DIR")
if have jdupes; then
    echo "jdupes sets: $(jdupes -r -q "$DUP_DIR" | awk 'BEGIN{n=0} /^$/{n++} END{print n}')"
    theirs_d=$(bench "jdupes -r" jdupes -r -q "$DUP_DIR")
    echo "duplicates: jdupes / arkistomo = $(ratio "$theirs_d" "$ours_d")"
else
    echo "jdupes not installed (apt-get install jdupes)"
fi

# The command a user runs: the files are listed, not read for their
# metadata (no option here needs their dates); of the same-size ones only
# the first 4 KiB are read, and those that share that too are read side by
# side with one SHA-256 per run of identical files. The program's start is
# timed on its own: it loads its libraries (libavformat, libheif and QtGui
# only when a video, a HEIC photo or another picture's pixels are read),
# which jdupes does not have.
echo "--- exact duplicates from the command line"
ensure_build
CORPUS_DIR="$WORK/corpus_$CORPUS"
[[ -d "$CORPUS_DIR" ]] || "$MAKE_CORPUS" "$CORPUS" "$CORPUS_DIR" >/dev/null
for tree in "$DUP_DIR" "$CORPUS_DIR"; do
    echo "tree: $tree ($(find "$tree" -type f | wc -l) files, $(du -sh "$tree" | cut -f1))"
    ours_c=$(bench "arkistomo-cli duplicates" "$CLI" duplicates "$tree")
    if have jdupes; then
        theirs_c=$(bench "jdupes -r" jdupes -r -q "$tree")
        echo "duplicates (command line): jdupes / arkistomo-cli = $(ratio "$theirs_c" "$ours_c")"
    fi
    startup=$(bench "arkistomo-cli --version" "$CLI" --version)
    echo "of which the program's start (loading its libraries): $startup s"
done

echo "--- similar images"
"$TOOLS" similar "$PHOTO_DIR"
ours_s=$(bench "arkistomo similar" "$TOOLS" similar "$PHOTO_DIR")
if have findimagedupes; then
    # findimagedupes is slow: its warm-up run also counts its groups, then
    # one timed run.
    echo "findimagedupes groups: $(findimagedupes -R "$PHOTO_DIR" | wc -l)"
    theirs_s=$(time_once findimagedupes -R "$PHOTO_DIR")
    printf '%-28s %8.3f s\n' "findimagedupes -R" "$theirs_s" >&2
    echo "similar: findimagedupes / arkistomo = $(ratio "$theirs_s" "$ours_s")"
else
    echo "findimagedupes not installed (apt-get install findimagedupes)"
fi
# Other work on the machine slows the two sides unequally (findimagedupes
# decodes through GraphicsMagick's OpenMP threads, which suffer more from
# sharing the cores), so the load at the end is part of the result.
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build-test}
# Unoptimised with line tables: the sanitizers find the same faults, and the
# suite compiles several times faster than an optimised build.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" \
  -DARKISTOMO_SANITIZE=ON -DARKISTOMO_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" "$@"

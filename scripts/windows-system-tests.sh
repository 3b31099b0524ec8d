#!/usr/bin/env bash
# Builds the system layer's Windows branch and its tests with mingw-w64 and
# runs them under wine. Usage: windows-system-tests.sh BUILD_FOLDER
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build-windows}
for tool in x86_64-w64-mingw32-g++-posix wine; do
  command -v "$tool" >/dev/null || { echo "Puuttuu $tool: aja scripts/install-deps.sh" >&2; exit 1; }
done
cmake -S "$ROOT/tests/windows" -B "$BUILD" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-toolchain.cmake" -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$BUILD"
# A prefix of our own: nothing from the user's wine set-up, made once per build folder.
export WINEPREFIX="$BUILD/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
ctest --test-dir "$BUILD" --output-on-failure

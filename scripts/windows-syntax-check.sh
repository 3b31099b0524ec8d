#!/usr/bin/env bash
# Compiles every source file as the Windows build would see it (mingw-w64,
# _WIN32 defined, every Windows branch taken) in syntax-only mode. Debian has
# no Qt or libraries for Windows, so their Linux headers stand in: the check
# catches what our own Windows branches get wrong (a missing include, a
# POSIX-only call, a type mismatch), not differences in the libraries.
# Usage: windows-syntax-check.sh BUILD_FOLDER
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build-windows-syntax}
CXX=x86_64-w64-mingw32-g++-posix
command -v "$CXX" >/dev/null || { echo "Puuttuu $CXX: aja scripts/install-deps.sh" >&2; exit 1; }

# Only the libraries' own header folders: the rest of /usr/include is glibc,
# which must not shadow mingw's C library.
SHIM="$BUILD/include"
rm -rf "$SHIM"
mkdir -p "$SHIM/openssl"
for lib in exiv2 nlohmann unicode libavformat libavutil libavcodec libheif; do
  for base in /usr/include /usr/include/x86_64-linux-gnu; do
    [ -d "$base/$lib" ] && ln -sfn "$base/$lib" "$SHIM/$lib"
  done
done
for header in /usr/include/openssl/*.h /usr/include/x86_64-linux-gnu/openssl/*.h; do
  ln -sf "$header" "$SHIM/openssl/"
done
for header in jpeglib.h jerror.h jmorecfg.h x86_64-linux-gnu/jconfig.h; do
  ln -sf "/usr/include/$header" "$SHIM/"
done

# Exiv2's Linux configuration includes POSIX <regex.h> for one type.
printf '%s\n' '/* Stand-in for the one type Exiv2 takes from it. */' \
  'typedef struct { int unused; } regex_t;' >"$SHIM/regex.h"

QT=$(pkg-config --variable=includedir Qt6Core)
printf '%s\n' -std=c++20 -fsyntax-only -fmax-errors=5 -Wall -Wno-deprecated-declarations \
  -I"$ROOT/src" -I"$QT" -I"$QT/QtCore" -I"$QT/QtGui" -I"$QT/QtWidgets" -I"$QT/QtNetwork" \
  -idirafter "$SHIM" -DQT_CORE_LIB -DQT_GUI_LIB -DQT_WIDGETS_LIB -DQT_NETWORK_LIB >"$BUILD/flags.rsp"

LOGS="$BUILD/logs"
rm -rf "$LOGS"
mkdir -p "$LOGS"
cd "$ROOT"
check_one() {  # file: compiles it, keeps the compiler's words when it fails
  local log="$LOGS/${1//\//_}.log"
  "$CXX" @"$BUILD/flags.rsp" "$1" >"$log" 2>&1 || mv "$log" "$log.failed"
}
export -f check_one
export CXX BUILD LOGS
find src -name '*.cpp' | sort | xargs -P "$(nproc)" -I{} bash -c 'check_one "$1"' _ {}
shopt -s nullglob
failures=("$LOGS"/*.failed)
for log in "${failures[@]}"; do
  echo "== $(basename "$log" .log.failed)"
  grep -E "error:" "$log" | head -5
done
echo "$(find src -name '*.cpp' | wc -l) lähdetiedostoa tarkistettu, ${#failures[@]} epäonnistui"
[ ${#failures[@]} -eq 0 ]

#!/usr/bin/env bash
# Compiles, as the Windows build would see them (mingw-w64, _WIN32 defined,
# every Windows branch taken) and in syntax-only mode, the source files
# whose text differs between Windows and Linux. Debian has no Qt or
# libraries for Windows, so their Linux headers stand in: the check catches
# what our own Windows branches get wrong (a missing include, a POSIX-only
# call, a type mismatch), not differences in the libraries.
# Usage: windows-syntax-check.sh BUILD_FOLDER
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build-windows-syntax}
CXX=x86_64-w64-mingw32-g++-posix
command -v "$CXX" >/dev/null || { echo "Puuttuu $CXX: aja scripts/install-deps.sh" >&2; exit 1; }
mkdir -p "$BUILD"
cd "$ROOT"

# --- Which files -------------------------------------------------------------
# A file compiles differently for Windows when it holds a platform branch or
# a POSIX-only header, or includes one of our headers that does (such a
# header may declare things for one platform only, and its includers are
# the ones that call them). Every other file reads the same on both systems
# and is compiled by the Linux build already; parsing the Qt headers for
# each of them would cost minutes for nothing.
PLATFORM_TEXT='_WIN32|Q_OS_WIN|_MSC_VER|#include <(unistd|fcntl|dirent|pwd|grp|dlfcn|pthread|poll|termios|signal|spawn|sys/[a-z_]+)\.h>'
platform_files=$(grep -rlE "$PLATFORM_TEXT" src | sort)
platform_headers=$(grep '\.h$' <<<"$platform_files" | sed 's|^src/||; s|.*|#include "&"|')
includers=$(grep -rlF -f <(printf '%s\n' "$platform_headers") src --include='*.cpp' || true)
SOURCES=$(printf '%s\n%s\n' "$platform_files" "$includers" | grep '\.cpp$' | sort -u)

# --- Library headers -----------------------------------------------------------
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

# The definitions the Windows build adds (CMakeLists.txt). Qt's Linux
# headers mark their exports dllimport under _WIN32 and then redeclare some
# friends without it; GCC's warning about that says nothing about our code.
QT=$(pkg-config --variable=includedir Qt6Core)
printf '%s\n' -std=c++20 -Wall -Wno-deprecated-declarations -Wno-attributes \
  -I"$ROOT/src" -I"$QT" -I"$QT/QtCore" -I"$QT/QtGui" -I"$QT/QtWidgets" -I"$QT/QtNetwork" \
  -idirafter "$SHIM" -DQT_CORE_LIB -DQT_GUI_LIB -DQT_WIDGETS_LIB -DQT_NETWORK_LIB \
  -DNOMINMAX -DUNICODE -D_UNICODE >"$BUILD/flags.rsp"

# --- A precompiled header of the Qt headers ---------------------------------------
# Parsing Qt's headers is most of the work for a file that uses Qt; they are
# parsed once here instead. Only the Qt headers that our sources name go in,
# so that a file that forgets a header of our own or of the C++ library is
# still caught (Qt's headers bring in much of the C++ library, as they do
# on Linux). Files that use no Qt are compiled without it: loading it would
# cost them more than it saves.
PCH="$BUILD/pch/qt.h"
mkdir -p "$BUILD/pch"
grep -rhoE '^#include <Q[A-Za-z]+>' src | sort -u >"$PCH"
# Made again only when what went into it changes: the header list, the
# flags, the compiler or Qt.
stamp=$(cat "$PCH" "$BUILD/flags.rsp"; "$CXX" --version | head -1; pkg-config --modversion Qt6Core)
if [ ! -f "$PCH.gch" ] || [ "$stamp" != "$(cat "$PCH.stamp" 2>/dev/null)" ]; then
  rm -f "$PCH.gch" "$PCH.stamp"
  "$CXX" @"$BUILD/flags.rsp" -x c++-header "$PCH" -o "$PCH.gch" 2>"$BUILD/pch/build.log" ||
    { cat "$BUILD/pch/build.log" >&2; exit 1; }
  printf '%s\n' "$stamp" >"$PCH.stamp"
fi

# Files that reach a Qt header through their own includes.
qt_users=$(grep -rlE '^#include <Q' src | sort)
while :; do
  names=$(grep '\.h$' <<<"$qt_users" | sed 's|^src/||; s|.*|#include "&"|')
  more=$( { printf '%s\n' "$qt_users"; grep -rlF -f <(printf '%s\n' "$names") src || true; } | sort -u)
  [ "$more" = "$qt_users" ] && break
  qt_users=$more
done
printf '%s\n' "$qt_users" >"$BUILD/qt-users.txt"

# --- Compiling ---------------------------------------------------------------------
LOGS="$BUILD/logs"
rm -rf "$LOGS"
mkdir -p "$LOGS"
check_one() {  # file: compiles it, keeps the compiler's words when it fails
  local log="$LOGS/${1//\//_}.log" pch=()
  grep -qxF "$1" "$BUILD/qt-users.txt" && pch=(-include "$PCH" -Winvalid-pch)
  "$CXX" @"$BUILD/flags.rsp" -fsyntax-only -fmax-errors=5 "${pch[@]}" "$1" >"$log" 2>&1 ||
    mv "$log" "$log.failed"
}
export -f check_one
export CXX BUILD LOGS PCH
printf '%s\n' "$SOURCES" | xargs -P "$(nproc)" -I{} bash -c 'check_one "$1"' _ {}
shopt -s nullglob
failures=("$LOGS"/*.failed)
for log in "${failures[@]}"; do
  echo "== $(basename "$log" .log.failed)"
  grep -E "error:" "$log" | head -5
done
echo "$(wc -l <<<"$SOURCES") lähdetiedostoa tarkistettu, ${#failures[@]} epäonnistui"
[ ${#failures[@]} -eq 0 ]

#!/usr/bin/env bash
# Runs the Windows install rules (cmake/packaging.cmake and its Windows
# modules) with mingw-w64 stand-ins for the programs, Qt's plugins and the
# libraries they import, and checks the install folder: everything in one
# folder, the plugins, qt.conf and the reader modules (videos, HEIC photos,
# Qt's image readers) beside the programs, the DLLs of the plugins and of the modules copied, the guide and
# the licence texts present; and that the install fails, naming what is
# missing, when any of those is gone.
# Usage: windows_install_test.sh WORK_FOLDER
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$1
CC=x86_64-w64-mingw32-gcc-posix
command -v "$CC" >/dev/null || { echo "Puuttuu $CC: aja scripts/install-deps.sh" >&2; exit 1; }
rm -rf "$WORK"
mkdir -p "$WORK/libs" "$WORK/plugins"
fail() { echo "VIRHE: $*" >&2; exit 1; }

# dll NAME OUTPUT [IMPORTED_DLL...]: a DLL that calls one function of each.
dll() {
  local name=$1 out=$2 src="$WORK/$1.c" calls="" links=()
  shift 2
  for dep in "$@"; do
    calls+="extern int __declspec(dllimport) f_${dep//[-.]/_}(void); "
    links+=("$WORK/libs/$dep.dll")
  done
  {
    echo "$calls"
    echo "int __declspec(dllexport) f_${name//[-.]/_}(void) { return 0"
    for dep in "$@"; do echo " + f_${dep//[-.]/_}()"; done
    echo "; }"
  } >"$src"
  "$CC" -shared -o "$out" "$src" "${links[@]}"
}
dll libcrypto-3-x64 "$WORK/libs/libcrypto-3-x64.dll"
dll libssl-3-x64 "$WORK/libs/libssl-3-x64.dll" libcrypto-3-x64
dll libsharpyuv "$WORK/libs/libsharpyuv.dll"
dll libwebp "$WORK/libs/libwebp.dll" libsharpyuv
dll liblzma "$WORK/libs/liblzma.dll"
dll tiff "$WORK/libs/tiff.dll" liblzma
dll avutil-59 "$WORK/libs/avutil-59.dll"
dll avformat-61 "$WORK/libs/avformat-61.dll" avutil-59
dll libde265 "$WORK/libs/libde265.dll"
dll heif "$WORK/libs/heif.dll" libde265
dll unused "$WORK/libs/unused.dll"
mkdir -p "$WORK/plugins/"{platforms,styles,imageformats,tls}
dll qwindows "$WORK/plugins/platforms/qwindows.dll"
dll qmodernwindowsstyle "$WORK/plugins/styles/qmodernwindowsstyle.dll"
for format in qjpeg qgif qico; do dll $format "$WORK/plugins/imageformats/$format.dll"; done
dll qwebp "$WORK/plugins/imageformats/qwebp.dll" libwebp
dll qtiff "$WORK/plugins/imageformats/qtiff.dll" tiff
dll qopensslbackend "$WORK/plugins/tls/qopensslbackend.dll" libssl-3-x64

cmake -S "$ROOT/tests/packaging/windows-install" -B "$WORK/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DFAKE_QT_PLUGINS="$WORK/plugins" -DARKISTOMO_RUNTIME_DIRS="$WORK/libs" >"$WORK/configure.log" 2>&1 ||
  { cat "$WORK/configure.log"; fail "cmake"; }
cmake --build "$WORK/build" >/dev/null
PREFIX="$WORK/Arkistomo"
cmake --install "$WORK/build" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 ||
  { cat "$WORK/install.log"; fail "cmake --install"; }

# Everything in the one folder, as the NSIS installer copies it. (qt.conf is
# written by Qt's deploy script, which leaves it out of the manifest; CPack
# packs the folder, not the manifest.)
sed 's|/\./|/|' "$WORK/build/install_manifest.txt" >"$WORK/manifest.txt"
for path in arkistomo.exe arkistomo-cli.exe arkistomo_video.dll arkistomo_heif.dll arkistomo_image.dll qt.conf \
            OHJE_Arkistomo.txt LICENSE THIRD_PARTY_NOTICES.txt platforms/qwindows.dll styles/qmodernwindowsstyle.dll \
            imageformats/qwebp.dll imageformats/qtiff.dll tls/qopensslbackend.dll avformat-61.dll avutil-59.dll \
            heif.dll libde265.dll \
            libwebp.dll libsharpyuv.dll tiff.dll liblzma.dll libssl-3-x64.dll libcrypto-3-x64.dll; do
  [ -e "$PREFIX/$path" ] || fail "asennuskansiosta puuttuu $path"
  [ "$path" = qt.conf ] || grep -qxF "$PREFIX/$path" "$WORK/manifest.txt" || fail "$path puuttuu asennusluettelosta"
done
[ ! -e "$PREFIX/unused.dll" ] || fail "tarpeeton DLL kopioitiin"
[ ! -e "$PREFIX/bin" ] && [ ! -e "$PREFIX/plugins" ] || fail "bin- tai plugins-kansio syntyi"
cmp -s "$PREFIX/LICENSE" "$ROOT/LICENSE" || fail "LICENSE ei ole lisenssin teksti"
grep -q "GNU GENERAL PUBLIC LICENSE" "$PREFIX/LICENSE" || fail "LICENSE ei ole GPL"
grep -q "^Exiv2" "$PREFIX/THIRD_PARTY_NOTICES.txt" || fail "kirjastoluettelo"
grep -q "CPACK_RESOURCE_FILE_LICENSE \"$ROOT/LICENSE\"" "$WORK/build/CPackConfig.cmake" ||
  fail "NSIS-asennusohjelmassa ei ole lisenssisivua"
grep -q 'CPACK_PACKAGE_EXECUTABLES "arkistomo;Arkistomo"' "$WORK/build/CPackConfig.cmake" ||
  fail "Käynnistä-valikon pikakuvake puuttuu"

# A folder without any one of these must fail the install, naming it.
for path in arkistomo.exe arkistomo_video.dll arkistomo_heif.dll arkistomo_image.dll OHJE_Arkistomo.txt LICENSE \
            THIRD_PARTY_NOTICES.txt qt.conf platforms/qwindows.dll imageformats/qwebp.dll imageformats/qtiff.dll tls/qopensslbackend.dll; do
  cp -a "$PREFIX" "$WORK/broken"
  rm "$WORK/broken/$path"
  if cmake -DCMAKE_INSTALL_PREFIX="$WORK/broken" -DARKISTOMO_RUNTIME_DIRS="$WORK/libs" \
       -DARKISTOMO_DEPENDENCY_TOOL=objdump -DARKISTOMO_DEPENDENCY_COMMAND=x86_64-w64-mingw32-objdump \
       "-DARKISTOMO_SYSTEM_DLLS=^kernel32\\.dll$;^msvcrt\\.dll$;^user32\\.dll$" \
       -P "$ROOT/cmake/windows-deploy.cmake" >"$WORK/check.log" 2>&1; then
    fail "asennus hyväksyi kansion, josta puuttuu $path"
  fi
  grep -qF "$path" "$WORK/check.log" || { cat "$WORK/check.log"; fail "virheilmoitus ei nimeä: $path"; }
  rm -rf "$WORK/broken"
done
echo "Windows-asennuskansio kunnossa"

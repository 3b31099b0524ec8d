#!/usr/bin/env bash
# Makes the .deb from a finished build, checks what it declares and holds,
# unpacks it into a temporary root and runs the programs from there.
# Usage: deb_package_test.sh BUILD_FOLDER
set -euo pipefail
BUILD=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "VIRHE: $*" >&2; exit 1; }

# gzip: the test build's programs are large and xz would take minutes.
cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" \
  -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$WORK/cpack.log" 2>&1 || { cat "$WORK/cpack.log"; fail "cpack"; }
DEB=$(ls "$WORK"/out/arkistomo_*.deb)

FIELDS=$(dpkg-deb -f "$DEB" Package Version Architecture Depends Recommends)
echo "$FIELDS"
grep -q "^Package: arkistomo$" <<<"$FIELDS" || fail "paketin nimi"
grep -q "^Depends: .*libqt6widgets6" <<<"$FIELDS" || fail "Qt-riippuvuus puuttuu"
grep -q "^Depends: .*libexiv2" <<<"$FIELDS" || fail "Exiv2-riippuvuus puuttuu"
grep -q "^Depends: .*libheif1" <<<"$FIELDS" || fail "libheif-riippuvuus puuttuu"
grep -q "^Depends: .*qt6-qpa-plugins" <<<"$FIELDS" || fail "Qt:n alustaliitännäiset puuttuvat"
! grep -q "ffmpeg" <<<"$FIELDS" || fail "paketti suosittelee yhä ffmpegiä, jota ohjelma ei tarvitse"

ROOT="$WORK/root"
dpkg -x "$DEB" "$ROOT"
for path in usr/bin/arkistomo usr/bin/arkistomo-cli usr/lib/arkistomo/OHJE_Arkistomo.txt \
            usr/share/applications/arkistomo.desktop \
            usr/share/icons/hicolor/scalable/apps/arkistomo.svg; do
  [ -e "$ROOT/$path" ] || fail "paketista puuttuu $path"
done
[ ! -e "$ROOT/usr/lib/arkistomo/FFPROBE_ASENNUSOHJE.txt" ] || fail "paketissa on yhä ffprobe-asennusohje"
grep -q "^Exec=arkistomo$" "$ROOT/usr/share/applications/arkistomo.desktop" || fail "työpöytätiedoston Exec"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$ROOT/usr/share/applications/arkistomo.desktop"
fi

VERSION=$("$ROOT/usr/bin/arkistomo-cli" --version)
echo "$VERSION"
[ "$VERSION" = "arkistomo-cli $(dpkg-deb -f "$DEB" Version)" ] || fail "versio: $VERSION"
echo "deb-paketti kunnossa: $(basename "$DEB")"

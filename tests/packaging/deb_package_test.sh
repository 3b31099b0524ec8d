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

FIELDS=$(dpkg-deb -f "$DEB" Package Version Architecture Depends Recommends Description)
echo "$FIELDS"
grep -q "^Package: arkistomo$" <<<"$FIELDS" || fail "paketin nimi"
grep -q "^Depends: .*libqt6widgets6" <<<"$FIELDS" || fail "Qt-riippuvuus puuttuu"
grep -q "^Depends: .*libexiv2" <<<"$FIELDS" || fail "Exiv2-riippuvuus puuttuu"
grep -q "^Depends: .*libheif1" <<<"$FIELDS" || fail "libheif-riippuvuus puuttuu"
# Found from the reader modules, which no program links.
grep -q "^Depends: .*libavformat" <<<"$FIELDS" || fail "libavformat-riippuvuus puuttuu"
grep -q "^Depends: .*qt6-qpa-plugins" <<<"$FIELDS" || fail "Qt:n alustaliitännäiset puuttuvat"
! grep -q "ffmpeg" <<<"$FIELDS" || fail "paketti suosittelee yhä ffmpegiä, jota ohjelma ei tarvitse"
[ "$(dpkg-deb -f "$DEB" Description | wc -l)" -ge 3 ] || fail "pitkä kuvaus puuttuu"

ROOT="$WORK/root"
dpkg -x "$DEB" "$ROOT"
DOC=usr/share/doc/arkistomo
for path in usr/bin/arkistomo usr/bin/arkistomo-cli usr/lib/arkistomo/OHJE_Arkistomo.txt \
            usr/lib/arkistomo/arkistomo_video.so usr/lib/arkistomo/arkistomo_heif.so \
            usr/lib/arkistomo/arkistomo_image.so \
            usr/share/applications/arkistomo.desktop usr/share/icons/hicolor/scalable/apps/arkistomo.svg \
            $DOC/copyright $DOC/THIRD_PARTY_NOTICES.txt $DOC/changelog.gz \
            usr/share/man/man1/arkistomo.1.gz usr/share/man/man1/arkistomo-cli.1.gz; do
  [ -e "$ROOT/$path" ] || fail "paketista puuttuu $path"
done
[ ! -e "$ROOT/usr/lib/arkistomo/FFPROBE_ASENNUSOHJE.txt" ] || fail "paketissa on yhä ffprobe-asennusohje"

# The licence: the copyright file in Debian's machine-readable form, naming
# GPL-3.0-or-later and the GPL's text on the system.
grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$ROOT/$DOC/copyright" ||
  fail "copyright-tiedoston muoto"
grep -q "^License: GPL-3+" "$ROOT/$DOC/copyright" || fail "copyright-tiedostossa ei ole lisenssiä GPL-3+"
grep -q "/usr/share/common-licenses/GPL-3" "$ROOT/$DOC/copyright" || fail "copyright ei viittaa GPL:n tekstiin"
grep -q "^Exiv2" "$ROOT/$DOC/THIRD_PARTY_NOTICES.txt" || fail "kirjastoluettelo"
# A new version needs its own changelog entry.
zcat "$ROOT/$DOC/changelog.gz" | head -1 | grep -qF "arkistomo ($(dpkg-deb -f "$DEB" Version))" ||
  fail "muutosloki ei kerro tätä versiota"

# Installed-Size (KiB) against what the unpacked files take; the programs
# are reached through links in usr/bin, which must not count twice.
STATED=$(dpkg-deb -f "$DEB" Installed-Size)
ACTUAL=$(du -sk --apparent-size "$ROOT" | cut -f1)
echo "Installed-Size $STATED KiB, puretut tiedostot $ACTUAL KiB"
[ "$STATED" -ge $((ACTUAL * 9 / 10)) ] && [ "$STATED" -le $((ACTUAL * 11 / 10 + 64)) ] ||
  fail "Installed-Size $STATED ei vastaa kokoa $ACTUAL"

# What a Debian packager would fix: lintian's errors fail the test, its
# warnings are shown.
if command -v lintian >/dev/null; then
  lintian --fail-on error --display-info "$DEB" | tee "$WORK/lintian.log" || fail "lintian löysi virheitä"
else
  fail "lintian puuttuu: aja scripts/install-deps.sh"
fi
grep -q "^Exec=arkistomo$" "$ROOT/usr/share/applications/arkistomo.desktop" || fail "työpöytätiedoston Exec"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$ROOT/usr/share/applications/arkistomo.desktop"
fi

VERSION=$("$ROOT/usr/bin/arkistomo-cli" --version)
echo "$VERSION"
[ "$VERSION" = "arkistomo-cli $(dpkg-deb -f "$DEB" Version)" ] || fail "versio: $VERSION"
# The installed program with its own settings folder and no terminal.
installed() { XDG_CONFIG_HOME="$WORK/asetukset" "$ROOT/usr/bin/arkistomo-cli" "$@" </dev/null; }

# The installed program finds its video reader module in its own folder
# (through the link in usr/bin) and dates a video from its tags.
if command -v ffmpeg >/dev/null; then
  mkdir -p "$WORK/videot"
  ffmpeg -v error -f lavfi -i color=c=black:s=64x64:d=0.2 -metadata creation_time=2024-06-23T11:28:55Z \
    -c:v mpeg4 "$WORK/videot/VID_0001.mp4" || fail "ffmpeg"
  installed preview "$WORK/videot" "$WORK/kohde" --json "$WORK/esikatselu.json" >/dev/null || fail "esikatselu"
  grep -q '"capture_date": "2024-06-2' "$WORK/esikatselu.json" ||
    fail "asennettu ohjelma ei lukenut videon päivämäärää: $(cat "$WORK/esikatselu.json")"
else
  fail "ffmpeg puuttuu: aja scripts/install-deps.sh"
fi
# And its HEIC reader module: a HEIC made from a JPEG with an EXIF date
# (heif-enc keeps the JPEG's EXIF) gets that date.
if command -v heif-enc >/dev/null && command -v exiv2 >/dev/null; then
  mkdir -p "$WORK/kuvat"
  ffmpeg -v error -f lavfi -i color=c=gray:s=64x64 -frames:v 1 "$WORK/kuva.jpg" || fail "ffmpeg"
  exiv2 -M"set Exif.Photo.DateTimeOriginal 2024:06:23 14:28:55" "$WORK/kuva.jpg" || fail "exiv2"
  heif-enc -q 50 "$WORK/kuva.jpg" -o "$WORK/kuvat/IMG_0001.HEIC" >/dev/null || fail "heif-enc"
  installed preview "$WORK/kuvat" "$WORK/kohde" --json "$WORK/kuvat.json" >/dev/null || fail "esikatselu"
  grep -q '"capture_date": "2024-06-23T14:28:55"' "$WORK/kuvat.json" ||
    fail "asennettu ohjelma ei lukenut HEIC-kuvan päivämäärää: $(cat "$WORK/kuvat.json")"
else
  fail "heif-enc tai exiv2 puuttuu: aja scripts/install-deps.sh"
fi
# And Qt's image readers in their module: two copies of a PNG are one group
# of similar images.
mkdir -p "$WORK/png"
ffmpeg -v error -f lavfi -i testsrc=s=64x48 -frames:v 1 "$WORK/png/a.png" || fail "ffmpeg"
cp "$WORK/png/a.png" "$WORK/png/b.png"
SIMILAR=$(installed similar "$WORK/png") || fail "similar"
grep -q "^Ryhmä 1 (2 kuvaa)" <<<"$SIMILAR" || fail "asennettu ohjelma ei lukenut PNG-kuvia: $SIMILAR"
echo "deb-paketti kunnossa: $(basename "$DEB")"

#!/usr/bin/env bash
# Installs every Debian package needed to build, run and test Arkistomo.
# Quick when everything is present: dpkg is asked first and apt runs only
# for what is missing. Works as root or through sudo.
set -euo pipefail

PACKAGES=(
  # build tools
  cmake g++ ninja-build ccache pkg-config
  # Qt 6: widgets, platform plugins (xcb, offscreen), TIFF/WebP readers
  qt6-base-dev qt6-qpa-plugins qt6-image-formats-plugins qt6-translations-l10n libgl-dev
  # metadata, JPEG luma for the average hash, HEIC, video tags, Unicode, hashing, JSON
  libexiv2-dev libjpeg62-turbo-dev exiv2 libheif-dev libheif-examples libavformat-dev libavutil-dev
  libicu-dev libssl-dev openssl nlohmann-json3-dev
  # tests
  libgtest-dev libgmock-dev googletest ffmpeg xvfb xauth imagemagick
  # the desktop "open" action on Linux
  xdg-utils
  # the Windows system layer cross-built and tested under wine; the .deb
  # (dpkg-shlibdeps, and file and readelf, which CPack uses to find programs;
  # lintian, which the package test runs on it)
  g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev file binutils desktop-file-utils lintian
)

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Asennetaan puuttuvat paketit: ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Tarvitaan pääkäyttäjän oikeudet (sudo puuttuu)." >&2; exit 1; }
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

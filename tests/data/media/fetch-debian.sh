#!/usr/bin/env bash
# Takes real BMP and JPEG files (and a raw MPEG-1 video) made by others out of Debian packages (apt-get download and
# dpkg-deb -x, nothing is installed) into DEST, once. Fails loudly when a package cannot be had.
set -euo pipefail
dest=${1:?usage: fetch-debian.sh DEST}
mkdir -p "$dest"
exec 9>"$dest/.lock"
flock 9
[ -f "$dest/.complete" ] && exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get download libsdl2-tests libsdl2-image-tests wx3.2-examples gdk-pixbuf-tests
for deb in *.deb; do dpkg-deb -x "$deb" root; done

sdl=root/usr/libexec/installed-tests/SDL2
sdlimage=root/usr/libexec/installed-tests/SDL2_image
wx=root/usr/share/doc/wx3.2-examples/examples/samples
gdk=root/usr/libexec/installed-tests/gdk-pixbuf
# DEST name  <- file in the packages
files=(
  sdl-icon.bmp          "$sdl/icon.bmp"
  sdl-sample.bmp        "$sdl/sample.bmp"
  sdl-axis.bmp          "$sdl/axis.bmp"
  sdlimage-sample.bmp   "$sdlimage/sample.bmp"
  sdlimage-palette.bmp  "$sdlimage/palette.bmp"
  sdlimage-sample.jpg   "$sdlimage/sample.jpg"
  wx-horse.bmp          "$wx/image/horse.bmp"
  wx-horse.jpg          "$wx/image/horse.jpg"
  wx-cmyk.jpg           "$wx/image/cmyk.jpg"
  wx-mask.bmp           "$wx/drawing/mask.bmp"
  wx-pat4.bmp           "$wx/drawing/pat4.bmp"
  wx-image.bmp          "$wx/drawing/image.bmp"
  gdk-bitmasks.bmp      "$gdk/test-images/reftests/mandatory-bitmasks.bmp"
  gdk-cat.jpg           "$gdk/test-images/reftests/cat.jpg"
  gdk-premature-end.jpg "$gdk/premature-end.jpg"
  gdk-cve-2015-4491.bmp "$gdk/cve-2015-4491.bmp"
  wx-press.mpg          "$wx/splash/press.mpg"
)
for ((i = 0; i < ${#files[@]}; i += 2)); do
  cp "${files[i + 1]}" "$dest/${files[i]}"
done
mkdir -p "$dest/damaged"
cp "$gdk"/test-images/fail/*.{bmp,jpg} "$gdk"/test-images/randomly-modified/*.{bmp,jpg,jpeg} "$dest/damaged/"
touch "$dest/.complete"

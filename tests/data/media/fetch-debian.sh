#!/usr/bin/env bash
# Takes real BMP and JPEG files (and a raw MPEG-1 video) made by others out of Debian packages into
# DEST, once. Fails loudly when a package cannot be had.
set -euo pipefail
dest=${1:?usage: fetch-debian.sh DEST}
source "$(dirname "$0")/../debian-files.sh"
debian_unpack "$dest" libsdl2-tests libsdl2-image-tests wx3.2-examples gdk-pixbuf-tests

sdl=root/usr/libexec/installed-tests/SDL2
sdlimage=root/usr/libexec/installed-tests/SDL2_image
wx=root/usr/share/doc/wx3.2-examples/examples/samples
gdk=root/usr/libexec/installed-tests/gdk-pixbuf
# DEST name  <- file in the packages
debian_copy "$dest" \
  sdl-icon.bmp          "$sdl/icon.bmp" \
  sdl-sample.bmp        "$sdl/sample.bmp" \
  sdl-axis.bmp          "$sdl/axis.bmp" \
  sdlimage-sample.bmp   "$sdlimage/sample.bmp" \
  sdlimage-palette.bmp  "$sdlimage/palette.bmp" \
  sdlimage-sample.jpg   "$sdlimage/sample.jpg" \
  wx-horse.bmp          "$wx/image/horse.bmp" \
  wx-horse.jpg          "$wx/image/horse.jpg" \
  wx-cmyk.jpg           "$wx/image/cmyk.jpg" \
  wx-mask.bmp           "$wx/drawing/mask.bmp" \
  wx-pat4.bmp           "$wx/drawing/pat4.bmp" \
  wx-image.bmp          "$wx/drawing/image.bmp" \
  gdk-bitmasks.bmp      "$gdk/test-images/reftests/mandatory-bitmasks.bmp" \
  gdk-cat.jpg           "$gdk/test-images/reftests/cat.jpg" \
  gdk-premature-end.jpg "$gdk/premature-end.jpg" \
  gdk-cve-2015-4491.bmp "$gdk/cve-2015-4491.bmp" \
  wx-press.mpg          "$wx/splash/press.mpg"
mkdir -p "$dest/damaged"
cp "$gdk"/test-images/fail/*.{bmp,jpg} "$gdk"/test-images/randomly-modified/*.{bmp,jpg,jpeg} "$dest/damaged/"
debian_done "$dest"

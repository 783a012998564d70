#!/usr/bin/env bash
# Installs, with apt-get, every Debian package that building, playing, the tools and the tests need.
# Idempotent: only missing packages are installed, and `apt-get update` runs only when something is missing.
# usage: tools/setup.sh [--tests]   (--tests adds what only the tests use, such as a sound server)
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config
  # platform layer: window, input, audio, timer
  libsdl2-dev
  # fullscreen on a bare X server: asking the root window whether a window manager runs
  libx11-dev
  # pictures with alpha (PNG, TGA) for the accelerated engine
  libsdl2-image-dev
  # music and video decoding
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  # pictures and packages
  libjpeg62-turbo-dev zlib1g-dev
  # system text
  libfreetype-dev libfontconfig-dev
  # fonts the default font package and the system text are made from
  fonts-liberation2 fonts-dejavu-core fonts-kaushanscript
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # real-window tests: X server, clicks, screenshots, the pointer's look
  xvfb xdotool x11-apps libx11-dev libxfixes-dev
  # test media and reference decoders
  ffmpeg libjpeg-turbo-progs
  # WINOPEN
  xdg-utils
  # the .deb package (cpack -G DEB finds its dependencies with dpkg-shlibdeps and file)
  dpkg-dev file
)

if [ "${1:-}" = "--tests" ]; then
  # A private sound server with a null sink, which the sound card test plays into and records from.
  # Only the tests install it: a user's desktop keeps its own sound server.
  packages+=(pulseaudio pulseaudio-utils)
  # The fuzz smoke: clang and its libFuzzer runtime.
  packages+=(clang libclang-rt-14-dev)
  # A small window manager for the window tests that run under one (fullscreen is then its doing) and
  # xprop to see it come up; the checkers of the desktop entry and the file types (gio tells the
  # types as file managers do), and man to format the manual pages.
  packages+=(evilwm x11-utils desktop-file-utils libxml2-utils shared-mime-info libglib2.0-bin man-db)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
else
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

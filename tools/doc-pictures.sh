#!/usr/bin/env bash
# Makes the README's pictures from the bundled demo of a build folder: a few frames recorded
# headless (the menu, and the sections behind three of its buttons) as PNG files, and a short clip
# of the menu coming in as an animated WebP. Everything is made by the player
# itself with --capture; the ffmpeg command line only converts.
# usage: tools/doc-pictures.sh BUILD_DIR [OUT_DIR]   (OUT_DIR: docs/pictures by default)
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [OUT_DIR]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
out=$(mkdir -p "${2:-$(dirname "$0")/../docs/pictures}" && cd "${2:-$(dirname "$0")/../docs/pictures}" && pwd)
for needed in "$build/quarn" "$build/demo/demo.qrn" "$build/demo/demo.vtr"; do
  [ -e "$needed" ] || { echo "doc-pictures.sh: $needed is missing; build first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=0  # a sanitizer build of the player works too

# record NAME FRAMES [INPUT LINES...]: the demo played headless from a fresh folder, FRAMES frames
# at 30 per second, with the given --input lines (frame event args).
record() {
  local name=$1 frames=$2
  shift 2
  mkdir -p "$work/$name"
  ln -s "$build"/demo/* "$work/$name/"
  printf '%s\n' "$@" >"$work/$name/input.txt"
  (cd "$work/$name" && "$build/quarn" --headless --capture --no-dialogs --frames "$frames" --input input.txt demo.qrn)
}

# png NAME FRAME: one recorded frame of a run as OUT/NAME.png, in 256 colours of its own (the
# pictures stay small enough to keep in the repository).
png() {
  ffmpeg -v error -y -i "$work/$1/QUARN$(printf %06d "$2").bmp" \
    -vf "split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=dither=bayer:bayer_scale=3" "$out/$1.png"
}

# The menu slides in over two seconds; each button lies 46 pixels below the one before.
record menu 75 "60 move 134 170"
png menu 75
record pictures 120 "50 move 134 170" "56 down left" "60 up left"
png pictures 120
record texts 90 "50 move 134 216" "56 down left" "60 up left"
png texts 90
record objects 110 "50 move 134 354" "56 down left" "60 up left"
png objects 110

# The clip: the menu coming in, every second frame, half size, looping (a poster frame for
# viewers without animation is menu.png).
ffmpeg -v error -y -framerate 30 -i "$work/menu/QUARN%06d.bmp" \
  -vf "select=not(mod(n\,2)),setpts=N/15/TB,scale=320:240:flags=lanczos" \
  -c:v libwebp_anim -lossless 0 -quality 70 -loop 0 "$out/menu-clip.webp"
ls -l "$out"

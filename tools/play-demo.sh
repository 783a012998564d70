#!/usr/bin/env bash
# Plays the bundled demo of a build folder: in a window when the machine has a display, otherwise
# headless for a few seconds with every frame recorded as a BMP file.
# usage: tools/play-demo.sh BUILD_DIR [player options...]
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [player options...]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
shift
player=$build/quarn
demo=$build/demo
for needed in "$player" "$demo/demo.qrn" "$demo/demo.vtr"; do
  if [ ! -e "$needed" ]; then
    echo "play-demo.sh: $needed is missing; build first (./run.sh)" >&2
    exit 1
  fi
done

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # Script names are relative to the current folder, so the demo plays from its own.
  cd "$demo"
  exec "$player" "$@" demo.qrn windowed
fi

# No display: a short tour recorded frame by frame (30 frames per engine second, files named after
# the caption QUARN): the menu comes in, the pointer moves onto "Pictures" and clicks it, and the
# pictures section plays.
frames=$build/demo-frames
rm -rf "$frames"
mkdir -p "$frames"
ln -s "$demo"/*.qrn "$demo"/*.vtr "$demo"/*.txt "$demo"/*.wav "$frames/"
cat >"$frames/tour.txt" <<'EOF'
# frame event
50 move 134 170
56 down left
60 up left
EOF
count=150
echo "play-demo.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset); recording $count frames headless"
(cd "$frames" && "$player" "$@" --headless --capture --frames "$count" --input tour.txt --audio-out demo.wav demo.qrn)
echo "play-demo.sh: the frames are $frames/QUARN000001.bmp to QUARN$(printf %06d "$count").bmp, the sound $frames/demo.wav"
if command -v ffmpeg >/dev/null 2>&1 &&
  ffmpeg -loglevel error -y -framerate 30 -i "$frames/QUARN%06d.bmp" -i "$frames/demo.wav" -pix_fmt yuv420p \
    -shortest "$frames/demo.mp4"; then
  echo "play-demo.sh: and as a video with its sound: $frames/demo.mp4"
fi

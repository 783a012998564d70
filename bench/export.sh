#!/usr/bin/env bash
# What an export costs beside the ffmpeg command line doing the same work: the bundled demo's tour
# (tour.txt, about 28 s of presentation time) exported to MP4 and to WebM by the player, and the
# same frames (as BGR24 rawvideo) with the same sound (as a WAV file) encoded by ffmpeg with the
# same colour conversion, codecs, codec options and thread count. Runs are interleaved (player MP4,
# ffmpeg MP4, player WebM, ffmpeg WebM, then again), so that a machine loaded by others weighs on
# both alike; the figures are the medians of the wall times, with the CPU times beside them.
# usage: bench/export.sh [BUILD_DIR]
#   BUILD_DIR     a build with the player and the demo (default build/release, made by ./run.sh)
#   EXPORT_RUNS   runs of each (default 3); EXPORT_THREADS the video encoders' threads, as the
#                 player uses them (default 4); EXPORT_KEEP=1 keeps the work folder
set -euo pipefail
build=$(cd "${1:-build/release}" && pwd)
player=$build/quarn
demo=$build/demo
runs=${EXPORT_RUNS:-3}
threads=${EXPORT_THREADS:-4}
for needed in "$player" "$demo/demo.qrn" "$demo/demo.vtr" "$demo/tour.txt"; do
  if [ ! -e "$needed" ]; then
    echo "export.sh: $needed is missing; build first (./run.sh)" >&2
    exit 1
  fi
done
command -v ffmpeg >/dev/null || { echo "export.sh: ffmpeg is missing (tools/setup.sh installs it)" >&2; exit 1; }

work=$(mktemp -d)
cleanup() { [ -n "${EXPORT_KEEP:-}" ] && echo "export.sh: kept $work" >&2 || rm -rf "$work"; }
trap cleanup EXIT
ln -s "$demo"/* "$work/"
cd "$work"

# The frames and the sound of the tour, as the export plays them.
mkdir frames
(cd frames && "$player" --headless --capture --input ../tour.txt --audio-out ../sound.wav ../demo.qrn 2>/dev/null)
frames=(frames/*.bmp)
first=${frames[0]}
size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=s=x:p=0 "$first")
ffmpeg -nostdin -v error -framerate 30 -i "${first%000001.bmp}%06d.bmp" -f rawvideo -pix_fmt bgr24 frames.bgr
rm -r frames

# What the player does to a picture before the video encoder gets it.
convert="scale=out_color_matrix=bt709:out_range=tv:flags=bicubic+accurate_rnd+full_chroma_inp+bitexact,format=yuv420p"
ffmpeg_encode() {
  ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt bgr24 -s "$size" -framerate 30 -i frames.bgr -i sound.wav \
    -vf "$convert" -color_range tv -colorspace bt709 -color_primaries bt709 -color_trc bt709 \
    -fflags +bitexact -flags:v +bitexact -threads:v "$threads" -threads:a 1 "$@"
}
ffmpeg_mp4() { ffmpeg_encode -c:v libx264 -preset medium -crf 18 -c:a aac -b:a 192k ffmpeg.mp4; }
ffmpeg_webm() {
  ffmpeg_encode -c:v libvpx-vp9 -deadline good -cpu-used 4 -crf 32 -b:v 0 -row-mt 1 -tile-columns 1 \
    -c:a libopus -b:a 128k ffmpeg.webm
}
player_mp4() { "$player" --export player.mp4 --input tour.txt demo.qrn; }
player_webm() { "$player" --export player.webm --input tour.txt demo.qrn; }

# The wall seconds and the CPU seconds (user and system, threads included) of a command, appended
# to the file of its name.
timed() {
  local TIMEFORMAT='%R %U %S' took
  took=$({ time "$1" >/dev/null 2>"$1.err"; } 2>&1) || { echo "export.sh: $1 failed:" >&2; cat "$1.err" >&2; exit 1; }
  echo "$took" | awk '{ printf "%.2f %.2f\n", $1, $2 + $3 }' >>"$1.times"
}
# The median of a column of those files (1: wall, 2: CPU), and the runs' wall times.
median() { cut -d' ' -f"$2" "$1.times" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
runs_of() { cut -d' ' -f1 "$1.times" | paste -sd' '; }

echo "export.sh: the demo's tour, ${#frames[@]} frames of $size at 30 a second; $threads video encoder threads; $(nproc) cores; medians of $runs interleaved runs"
for _ in $(seq "$runs"); do
  for what in player_mp4 ffmpeg_mp4 player_webm ffmpeg_webm; do timed "$what"; done
done

# The same pictures from both, decoded: the same work was done.
same() {
  local a b
  a=$(ffmpeg -nostdin -v error -i "player.$1" -map 0:v -f md5 -)
  b=$(ffmpeg -nostdin -v error -i "ffmpeg.$1" -map 0:v -f md5 -)
  [ "$a" = "$b" ] && echo "the same pictures" || echo "other pictures"
}
echo "kind  wall: player   ffmpeg   ratio (goal 1.20)   CPU: player   ffmpeg"
for kind in mp4 webm; do
  awk -v kind="$kind" -v ours="$(median "player_$kind" 1)" -v theirs="$(median "ffmpeg_$kind" 1)" \
    -v oursCpu="$(median "player_$kind" 2)" -v theirsCpu="$(median "ffmpeg_$kind" 2)" -v same="$(same "$kind")" 'BEGIN {
    ratio = ours / theirs
    printf "%-5s %12.2f s %6.2f s %5.2f %-13s %10.2f s %6.2f s   %s\n", kind, ours, theirs, ratio,
           ratio <= 1.2 ? "(met)" : "(missed)", oursCpu, theirsCpu, same }'
  echo "      wall of each run: player $(runs_of "player_$kind") s, ffmpeg $(runs_of "ffmpeg_$kind") s"
done

#!/usr/bin/env bash
# What a played window costs: plays the bundled demo in a window on a private X server (Xvfb) and
# reads the player's CPU time over a span of seconds, for the idle menu, the 3D section and the
# video section, and for the accelerated engine's demo, with the frames built and presented a
# second beside it (from --debug).
# usage: bench/pacing.sh [BUILD_DIR] [-- player options...]
#   BUILD_DIR  a build with the player and the demo (default build/release, made by ./run.sh)
#   PACING_SECONDS  the measured span (default 10); PACING_SETTLE  seconds before it (default 6)
set -euo pipefail
build=${1:-build/release}
[ $# -gt 0 ] && shift
[ "${1:-}" = "--" ] && shift
build=$(cd "$build" && pwd)
player=$build/quarn
demo=$build/demo
seconds=${PACING_SECONDS:-10}
settle=${PACING_SETTLE:-6}
for needed in "$player" "$demo/demo.qrn" "$demo/demo.vtr"; do
  if [ ! -e "$needed" ]; then
    echo "pacing.sh: $needed is missing; build first (./run.sh)" >&2
    exit 1
  fi
done
command -v Xvfb >/dev/null || { echo "pacing.sh: Xvfb is missing (tools/setup.sh --tests installs it)" >&2; exit 1; }

work=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  [ -n "${PACING_KEEP:-}" ] && echo "pacing.sh: kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT

# A free display number, and a server on it.
display=
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=:$n; break; fi
done
[ -n "$display" ] || { echo "pacing.sh: no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
export DISPLAY=$display

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# A player that ended before its span did: what it said.
ended() {
  local status=0
  wait "$2" || status=$?
  echo "pacing.sh: $1: the player ended early (status $status):" >&2
  tail -n 20 "$3/err.txt" >&2
}

# scene name, goal in % of one core (- for none), the demo folder and script, then the clicks that
# lead to the scene (frame x y, at 60 frames a second).
measure() {
  local name=$1 goal=$2 folder=$3 script=$4
  shift 4
  local settle=${scene_settle:-$settle} seconds=${scene_seconds:-$seconds}
  local dir=$work/$name
  mkdir -p "$dir"
  ln -s "$folder"/* "$dir/"
  : >"$dir/clicks.txt"
  while [ $# -ge 3 ]; do
    printf '%s move %s %s\n%s down left\n%s up left\n' "$1" "$2" "$3" $(($1 + 1)) $(($1 + 3)) >>"$dir/clicks.txt"
    shift 3
  done
  (cd "$dir" && exec "$player" --mute --debug --input clicks.txt "${options[@]}" "$script" windowed 2>"$dir/err.txt") &
  local pid=$!
  sleep "$settle"
  local lines0 before after
  lines0=$(grep -c '^\[Frames\]' "$dir/err.txt" || true)
  before=$(cpu_ticks "$pid" 2>/dev/null) || { ended "$name" "$pid" "$dir"; return 1; }
  sleep "$seconds"
  after=$(cpu_ticks "$pid" 2>/dev/null) || { ended "$name" "$pid" "$dir"; return 1; }
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # The figures of the seconds inside the span.
  local rates
  rates=$({ grep '^\[Frames\]' "$dir/err.txt" || true; } | tail -n +$((lines0 + 1)) | head -n "$seconds" |
    awk '{ b += $2; p += $4; n++ } END { if (n) printf "%.0f %.0f", b / n, p / n; else print "? ?" }')
  awk -v name="$name" -v goal="$goal" -v used=$((after - before)) -v ticks="$ticks" -v s="$seconds" -v rates="$rates" \
    'BEGIN { split(rates, r, " "); cpu = 100 * used / ticks / s;
             verdict = goal == "-" ? "no goal" : sprintf("goal %2d %%, %s", goal, cpu <= goal + 0 ? "met" : "missed");
             printf "%-10s %6.1f %%  (%s)   %4s built  %4s presented a second\n", name, cpu, verdict, r[1], r[2] }'
}

options=("$@")
echo "pacing.sh: the demo in a 640x480 window on Xvfb, CPU of one core over $seconds s, player options: ${options[*]:-(none)}"
measure menu 5 "$demo" demo.qrn
measure 3d 15 "$demo" demo.qrn 150 134 354
measure video 25 "$demo" demo.qrn 150 134 170 330 326 442
# The accelerated engine's demo, whose every frame is drawn whole from textures: a sequence of
# about ten seconds that ends with QUIT, measured from its first second for at most five.
scene_settle=1 scene_seconds=$((seconds < 5 ? seconds : 5)) measure accel - "$demo/accel" accel.qrn

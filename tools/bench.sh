#!/usr/bin/env bash
# Builds the Release configuration (never with sanitizers) and runs every benchmark of bench/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DQUARN_SANITIZE=OFF -DQUARN_TESTS=OFF -DQUARN_BENCH=ON
cmake --build build/bench -j "$jobs"
found=0
for b in build/bench/bench/*; do
  [ -x "$b" ] && [ -f "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b" "$@"
done
[ "$found" = 1 ] || echo "bench.sh: no benchmarks yet"

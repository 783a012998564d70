#!/usr/bin/env bash
# Set-up, the Release build, then the bundled demo.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQUARN_TESTS=OFF
cmake --build build/release -j "$jobs"
if [ -x tools/play-demo.sh ]; then
  exec bash tools/play-demo.sh build/release "$@"
fi
echo "run.sh: the player is built (build/release/quarn), but there is no bundled demo yet, so nothing is played."

#!/usr/bin/env bash
# Set-up, the sanitizer test build, then every test (CTest gives each test its sanitizer options).
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup.sh --tests
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DQUARN_SANITIZE=ON -DQUARN_TESTS=ON \
  -DQUARN_WERROR="${QUARN_WERROR:-OFF}"
cmake --build build/test -j "$jobs"
(cd build/test && ctest --output-on-failure -j "$jobs" "$@")
# The fuzz smoke: every harness on its seeds and past findings, then a few thousand mutations.
if [ "${QUARN_FUZZ_SMOKE:-1}" != 0 ]; then
  tools/fuzz.sh --smoke
fi

#!/usr/bin/env bash
# Builds the libFuzzer harnesses (build/fuzz: clang, QUARN_FUZZING=ON), makes their seed corpora,
# and runs them.
#
# usage: tools/fuzz.sh [TARGET] [SECONDS]   a long run of one harness, or of every harness one after
#                                           another (SECONDS each, 600 by default); the corpus grows
#                                           in build/fuzz/data/corpus/TARGET between runs
#        tools/fuzz.sh --smoke              every harness on its seeds and its regression corpus, then a
#                                           few thousand mutations; fails on any finding (CI runs it)
#        tools/fuzz.sh --list               the targets
#
# Targets: package bmp jpeg wave mesh media script input. Findings (crashes, sanitizer reports,
# hangs over 10 s, allocations over 1 GB) are kept in build/fuzz/data/findings/TARGET/; a finding
# that has been mended becomes a file of tests/fuzz/regressions/TARGET/. The figures of a run are
# written to build/fuzz/data/summary.txt. Run long runs under `nice -n 19` on a shared machine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

targets=(package bmp jpeg wave mesh media script input)
build=$root/build/fuzz
data=$build/data
limits=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024)
# Leaks inside system libraries (fontconfig's caches) are not ours; the tests suppress the same.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

usage() { sed -n '5,10p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }

mode=long
target=""
seconds=600
case "${1:-}" in
  --smoke) mode=smoke ;;
  --list) printf '%s\n' "${targets[@]}"; exit 0 ;;
  -h|--help) usage ;;
  "") ;;
  *)
    target=$1
    [[ " ${targets[*]} " == *" $target "* ]] || { echo "fuzz: no target \"$target\"" >&2; usage; }
    seconds=${2:-600}
    [[ "$seconds" =~ ^[0-9]+$ ]] || usage
    ;;
esac

# ---- build
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# -O1 with the assertions kept: fast enough to fuzz, and every check of the code still runs.
CC=clang CXX=clang++ cmake -S . -B "$build" -DQUARN_FUZZING=ON -DQUARN_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g" "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target quarn-fuzzers

# ---- seeds, made again when their script is newer than they are
if [ ! -f "$data/seeds.stamp" ] || [ "$root/tests/fuzz/make-seeds.sh" -nt "$data/seeds.stamp" ]; then
  echo "fuzz: making the seed corpora"
  tests/fuzz/make-seeds.sh "$build" "$data"
  touch "$data/seeds.stamp"
fi

dict_for() {
  case "$1" in
    package|script|wave) echo "-dict=$root/tests/fuzz/dict/$1.dict" ;;
  esac
}

# run_harness TARGET LOG ARGS...: runs the harness with the limits; the script harness runs in the
# folder of files its seed scripts name. Returns the harness's exit code.
run_harness() {
  local name=$1 log=$2
  shift 2
  local folder=$root
  [ "$name" = script ] && folder=$data/files
  local dict
  dict=$(dict_for "$name")
  mkdir -p "$data/findings/$name"
  (cd "$folder" && "$build/quarn-fuzz-$name" "${limits[@]}" ${dict:+"$dict"} -close_fd_mask=3 \
    -print_final_stats=1 -artifact_prefix="$data/findings/$name/" "$@") >"$log" 2>&1
}

# figures TARGET LOG: one line of what a run did.
figures() {
  local name=$1 log=$2
  local execs cov ft corp findings
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  corp=$(grep -o 'corp: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  findings=$(find "$data/findings/$name" -type f -newer "$started" \( -name 'crash-*' -o -name 'leak-*' \
    -o -name 'timeout-*' -o -name 'oom-*' \) 2>/dev/null | wc -l)
  printf '%-8s %12s %8s %8s %8s %9s\n' "$name" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$findings"
}

# report TARGET LOG STATUS: the run's figures into the summary; a failed run is told and fails the script.
report() {
  figures "$1" "$2" | tee -a "$data/summary.txt"
  if [ "$3" -ne 0 ]; then
    echo "fuzz: $1 found something (exit code $3); see $2 and $data/findings/$1" >&2
    failed=1
  fi
}

header() { printf '%-8s %12s %8s %8s %8s %9s\n' target executions coverage features corpus findings; }

mkdir -p "$data/logs"
failed=0
# Findings of this run are the ones newer than this.
started=$data/logs/started
touch "$started"

if [ "$mode" = smoke ]; then
  # The seeds and the regressions are run whole, then mutated for a few thousand runs, in a corpus
  # folder of the smoke's own that is thrown away.
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  # The damaged package of a 2 GiB claim: one compressed entry whose Size is 0x7FFFFFFF, within
  # the plausibility cap of its 2 MB of packed bytes, which are not a zlib stream after its
  # header. Too big to keep in git.
  big=$scratch/huge-claim.vtr
  {
    printf 'VTResource1.00\001\000\000\000'
    printf '\004Blob'; head -c 36 /dev/zero; printf '\004\000\000'
    printf '\020\000\000\000' ; head -c 16 /dev/zero               # BitCount, display size, tags
    printf '\377\377\377\177\000\000\040\000'                      # Size 0x7FFFFFFF, PackedSize 2 MiB
    head -c 8 /dev/zero; printf '\000\001\000\000'                 # Width, Height, not tagged, compressed
    printf '\170\234'; head -c $((0x200000 - 2)) /dev/zero
  } >"$big"
  header | tee "$data/summary.txt"
  for name in "${targets[@]}"; do
    log=$data/logs/$name-smoke.log
    regressions=$root/tests/fuzz/regressions/$name
    mkdir -p "$scratch/$name"
    inputs=("$scratch/$name" "$data/seeds/$name")
    [ -d "$regressions" ] && inputs+=("$regressions")
    status=0
    # A fixed seed: the same mutations on every run, so CI fails only on a real regression.
    run_harness "$name" "$log" -seed=1 -runs=3000 -max_total_time=20 "${inputs[@]}" || status=$?
    if [ "$status" -eq 0 ] && [ "$name" = package ]; then
      run_harness "$name" "$log.big" "$big" || status=$?
      cat "$log.big" >>"$log"
    fi
    report "$name" "$log" "$status"
  done
  exit $failed
fi

run=("${targets[@]}")
[ -n "$target" ] && run=("$target")
header | tee "$data/summary.txt"
for name in "${run[@]}"; do
  corpus=$data/corpus/$name
  mkdir -p "$corpus"
  log=$data/logs/$name.log
  inputs=("$corpus" "$data/seeds/$name")
  [ -d "$root/tests/fuzz/regressions/$name" ] && inputs+=("$root/tests/fuzz/regressions/$name")
  status=0
  run_harness "$name" "$log" -max_total_time="$seconds" "${inputs[@]}" || status=$?
  report "$name" "$log" "$status"
done
exit $failed

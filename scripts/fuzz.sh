#!/usr/bin/env bash
# Builds every libFuzzer target (in the clang sanitizer build, build/asan)
# and runs each for the given number of seconds (default 60) on a copy of its
# seed corpus, as many at once as there are cores. Prints each target's
# result: libFuzzer's own closing lines and its exit status.
#   scripts/fuzz.sh [seconds]
#   scripts/fuzz.sh --build-only      build the targets, run nothing
#   scripts/fuzz.sh --no-build [s]    run what build/asan holds
set -euo pipefail
cd "$(dirname "$0")/.."

build=1
run=1
seconds=60
for arg in "$@"; do
  case "$arg" in
    --build-only) run=0 ;;
    --no-build) build=0 ;;
    ''|*[!0-9]*) echo "usage: $0 [--build-only|--no-build] [seconds]" >&2; exit 2 ;;
    *) seconds=$arg ;;
  esac
done

if [ "$build" = 1 ]; then
  bash scripts/deps.sh
  cache=build/asan/CMakeCache.txt
  if [ -f "$cache" ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang' "$cache"; then rm -rf build/asan; fi
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "$(nproc)" --target fuzzers
fi
[ "$run" = 1 ] || exit 0

targets=()
for exe in build/asan/bin/fuzz_*; do
  [ -x "$exe" ] && targets+=("$exe")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: FAILED no fuzz targets in build/asan/bin (build them first)"
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=build/asan/fuzz-artifacts
mkdir -p "$artifacts"

# One target: its log and exit status land in the work folder.
run_one() {
  local exe=$1 name
  name=$(basename "$exe")
  local corpus="$work/$name.corpus"
  mkdir -p "$corpus"
  if [ -d "fuzz/corpus/$name" ]; then cp -r "fuzz/corpus/$name/." "$corpus/"; fi
  local rc=0
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/$name-" -print_final_stats=1 "$corpus" >"$work/$name.log" 2>&1 || rc=$?
  echo "$rc" >"$work/$name.rc"
}

jobs=$(nproc)
running=0
for exe in "${targets[@]}"; do
  run_one "$exe" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

status=0
for exe in "${targets[@]}"; do
  name=$(basename "$exe")
  rc=$(cat "$work/$name.rc" 2>/dev/null || echo missing)
  if [ "$rc" = 0 ]; then
    # libFuzzer closes a clean run with "Done N runs in S second(s)" after
    # its last coverage line; the final stats give the speed and peak memory.
    done_line=$(grep -E '^Done [0-9]+ runs in' "$work/$name.log" | tail -n 1 || true)
    cov_line=$(grep -E '^#[0-9]+' "$work/$name.log" | tail -n 1 || true)
    stats=$(grep -E '^stat::(exec_per_sec|peak_rss_mb):' "$work/$name.log" | tr '\n' ' ' || true)
    if [ -z "$done_line" ]; then
      tail -n 20 "$work/$name.log"
      echo "fuzz: FAILED $name: exit 0 but no closing line from libFuzzer"
      status=1
      continue
    fi
    echo "fuzz: ok $name: $done_line | $cov_line | $stats"
  else
    tail -n 60 "$work/$name.log"
    echo "fuzz: FAILED $name: exit $rc (artifacts in $artifacts)"
    status=1
  fi
done
exit $status

#!/usr/bin/env bash
# Builds every libFuzzer target and runs each for the given number of seconds
# (default 60) on a copy of its seed corpus, as many at once as there are
# cores. Prints each target's result: libFuzzer's own closing lines and its
# exit status.
#   scripts/fuzz.sh [seconds]
#   scripts/fuzz.sh --build-only      build the targets, run nothing
#   scripts/fuzz.sh --no-build [s]    run what the build tree holds
#   scripts/fuzz.sh --preset asan ... use the sanitizer test build instead
# The targets live in build/fuzz by default (preset fuzz), whose libraries
# carry libFuzzer's full coverage (every comparison's operands too) for a
# search. --preset asan builds them in the sanitizer test build, whose
# libraries report edges only and are already built there: CI's short pass,
# which checks that every target builds, replays its seeds cleanly and
# fuzzes on.
# One input may run for 25 s of the target's own time (its waits for a core
# left out): every target carries a watch (fuzz/common) that stops an input
# past it and has libFuzzer save it, which fails the pass by name as a slow
# input, saved as <target>-slow-input-<hash>. libFuzzer's own limit on one
# input is off: it counts the wall clock, which a loaded machine stretches
# past any figure. (Its slow-unit- files, the slowest input so far by the
# wall clock, are notes that fail nothing.)
# Every run also has an outer limit: its seconds, plus HALVEX_FUZZ_GRACE
# (default 300) for the seeds' replay and a last input, counted in the time
# the target could run (its waits for a core are added, as a loaded
# machine's). A target still there after it (one whose watch could not end
# it, say) is killed and fails the pass by name, with the input it was on
# saved.
set -euo pipefail
cd "$(dirname "$0")/.."

build=1
run=1
seconds=60
preset=fuzz
usage="usage: $0 [--preset fuzz|asan] [--build-only|--no-build] [seconds]"
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) run=0 ;;
    --no-build) build=0 ;;
    --preset)
      case "${2:-}" in fuzz|asan) preset=$2 ;; *) echo "$usage" >&2; exit 2 ;; esac
      shift ;;
    ''|*[!0-9]*) echo "$usage" >&2; exit 2 ;;
    *) seconds=$1 ;;
  esac
  shift
done
tree=build/$preset
grace=${HALVEX_FUZZ_GRACE:-300}
case "$grace" in ''|*[!0-9]*) echo "HALVEX_FUZZ_GRACE must be a number of seconds" >&2; exit 2 ;; esac

if [ "$build" = 1 ]; then
  bash scripts/deps.sh
  cache=$tree/CMakeCache.txt
  if [ -f "$cache" ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang' "$cache"; then rm -rf "$tree"; fi
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)" --target fuzzers
fi
[ "$run" = 1 ] || exit 0

targets=()
for exe in "$tree"/bin/fuzz_*; do
  [ -x "$exe" ] && targets+=("$exe")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: FAILED no fuzz targets in $tree/bin (build them first)"
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=$tree/fuzz-artifacts
mkdir -p "$artifacts"

# One target: its log and exit status land in the work folder.
run_one() {
  local exe=$1 name
  name=$(basename "$exe")
  local corpus="$work/$name.corpus"
  mkdir -p "$corpus"
  if [ -d "fuzz/corpus/$name" ]; then cp -r "fuzz/corpus/$name/." "$corpus/"; fi
  local rc=0
  "$exe" -max_total_time="$seconds" -timeout=0 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/$name-" -print_final_stats=1 "$corpus" >"$work/$name.log" 2>&1 &
  local pid=$!
  if outlives_its_limit "$pid" $((seconds + grace)); then
    # A deadly signal has the sanitizer say where the target stands and
    # libFuzzer save the input it is on (a crash- artifact); one that does
    # not go even then is killed.
    kill -SEGV "$pid" 2>/dev/null || true
    if outlives_its_limit "$pid" 60; then kill -KILL "$pid" 2>/dev/null || true; fi
    wait "$pid" 2>/dev/null || true
    echo "hung" >"$work/$name.rc"
    return
  fi
  wait "$pid" || rc=$?
  echo "$rc" >"$work/$name.rc"
}

# Nanoseconds the process's main thread has waited for a core (the
# scheduler's count, the second figure of its schedstat); nothing when it
# cannot be read.
core_wait_ns() {
  local ran waited rest
  if read -r ran waited rest <"/proc/$1/schedstat" 2>/dev/null; then echo "$waited"; fi
}

# Whether the process is still running (not gone, nor ended and waiting to
# be reaped).
still_running() {
  local stat
  stat=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$stat" ] && [ "${stat%% *}" != Z ]
}

# Watches the process until it ends (false) or has been running for limit
# seconds of the time it could run, its waits for a core left out (true).
outlives_its_limit() {
  local pid=$1 limit=$2 start=$SECONDS waited_before waited now
  waited_before=$(core_wait_ns "$pid")
  waited_before=${waited_before:-0}
  waited=$waited_before
  while still_running "$pid"; do
    now=$(core_wait_ns "$pid")
    [ -n "$now" ] && waited=$now
    [ $((SECONDS - start - (waited - waited_before) / 1000000000)) -ge "$limit" ] && return 0
    sleep 1
  done
  return 1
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

# Renames the input a target's watch stopped for its time (libFuzzer saved
# it as a crash-) so that its name says what it is, and prints the new path;
# nothing when the log names no saved input.
save_slow_input() {
  local name=$1 written
  written=$(sed -n 's/.*Test unit written to //p' "$work/$name.log" | tail -n 1)
  case "$written" in
    "$artifacts/$name-crash-"*)
      local saved="$artifacts/$name-slow-input-${written#"$artifacts/$name-crash-"}"
      if mv -f "$written" "$saved"; then echo "$saved"; else echo "$written"; fi ;;
    ?*) echo "$written" ;;
  esac
}

status=0
for exe in "${targets[@]}"; do
  name=$(basename "$exe")
  rc=$(cat "$work/$name.rc" 2>/dev/null || echo missing)
  if [ "$rc" = hung ]; then
    tail -n 60 "$work/$name.log"
    echo "fuzz: FAILED $name: still running $((seconds + grace)) s into a $seconds s run (hung; stopped, its input in $artifacts)"
    status=1
    continue
  fi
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
  elif grep -q '== ERROR: slow input:' "$work/$name.log"; then
    tail -n 60 "$work/$name.log"
    saved=$(save_slow_input "$name")
    echo "fuzz: FAILED $name: slow input, stopped past the limit on one input's time (${saved:-not saved; see the log above})"
    status=1
  else
    tail -n 60 "$work/$name.log"
    echo "fuzz: FAILED $name: exit $rc (artifacts in $artifacts)"
    status=1
  fi
done
exit $status

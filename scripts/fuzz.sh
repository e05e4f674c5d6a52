#!/usr/bin/env bash
# Builds every libFuzzer target (in the clang sanitizer build, build/asan)
# and runs each for the given number of seconds (default 60) on its seed
# corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

bash scripts/deps.sh
cache=build/asan/CMakeCache.txt
if [ -f "$cache" ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang' "$cache"; then rm -rf build/asan; fi
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)" --target fuzzers

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=build/asan/fuzz-artifacts
mkdir -p "$artifacts"
status=0
for exe in build/asan/bin/fuzz_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  corpus="$work/$name"
  mkdir -p "$corpus"
  if [ -d "fuzz/corpus/$name" ]; then cp -r "fuzz/corpus/$name/." "$corpus/"; fi
  echo "== $name for ${seconds}s"
  if ! "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$artifacts/$name-" -print_final_stats=0 "$corpus" >"$work/$name.log" 2>&1; then
    tail -n 60 "$work/$name.log"
    echo "FAILED: $name"
    status=1
  else
    grep -E '^#[0-9]+ *DONE' "$work/$name.log" || tail -n 2 "$work/$name.log"
  fi
done
exit $status

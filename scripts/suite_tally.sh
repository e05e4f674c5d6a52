#!/usr/bin/env bash
# Counts the tests of a run whose GoogleTest suites were each one ctest test,
# or several small suites one (HALVEX_TEST_PROCESS=suite), so that the totals
# count tests, not processes:
#   scripts/suite_tally.sh <build dir> <ctest junit file>...
# For each ctest test of the run (read from ctest's JUnit files):
# - a suite (or batch of suites) with its GoogleTest XML counts each test it
#   ran as passed or failed, naming the failed ones; one whose process still
#   failed after all its tests passed (a leak found at exit, a crash on the
#   way out) counts one more failure, named after its ctest test;
# - a suite without its XML (the process died or timed out before it wrote
#   it) counts all its tests as failed;
# - any other ctest test counts as one test.
# Prints the failures and then "tests: N passed, M failed"; exits non-zero
# when M is.
set -euo pipefail

build=$1
shift
results="$build/suite-tests/results"

# "name<TAB>count" of every suite of the build.
manifest=$(cat "$build"/suite-tests/*.tsv 2>/dev/null || true)

passed=0
failed=0
failures=()

# ctest's JUnit file: one <testcase name="..." ... status="run|fail|..."> per
# ctest test; the name and status are attributes of the same line.
while IFS=$'\t' read -r name status; do
  count=$(awk -F'\t' -v n="$name" '$1 == n { print $2; exit }' <<<"$manifest")
  if [ -z "$count" ]; then
    if [ "$status" = run ]; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
      failures+=("$name ($status)")
    fi
    continue
  fi
  xml="$results/${name//\//_}.xml"
  if [ ! -f "$xml" ]; then
    failed=$((failed + count))
    failures+=("$name: its $count test(s) count as failed (the process ended without writing its results; ctest: $status)")
    continue
  fi
  # GoogleTest's XML: a <testcase name=... status="run" ... classname=...>
  # per test, a <failure> element inside each failed one.
  read -r ran bad names < <(awk '
    /<testcase / {
      current = ""
      if ($0 ~ /status="run"/) {
        ran++
        match($0, / name="[^"]*"/); test = substr($0, RSTART + 7, RLENGTH - 8)
        match($0, / classname="[^"]*"/); suite = substr($0, RSTART + 12, RLENGTH - 13)
        current = suite "." test
      }
    }
    /<failure / && current != "" { bad++; list = list " " current; current = "" }
    END { print ran + 0, bad + 0, list }' "$xml")
  passed=$((passed + ran - bad))
  failed=$((failed + bad))
  for t in $names; do failures+=("${name%%.*}.$t"); done
  if [ "$status" != run ] && [ "$bad" -eq 0 ]; then
    failed=$((failed + 1))
    failures+=("$name: the process failed after its $ran tests passed (its output above says why)")
  fi
done < <(sed -n 's/.*<testcase name="\([^"]*\)".* status="\([a-z]*\)".*/\1\t\2/p' "$@")

if [ ${#failures[@]} -gt 0 ]; then
  echo "tests failed:"
  printf '  %s\n' "${failures[@]}"
fi
echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# Plays one stage's solution session on the real game under valgrind's
# memcheck and fails on any invalid read or write, free or overlap. It
# watches what AddressSanitizer cannot: the reads the GL driver (not built
# with the sanitizer) makes from the client arrays the renderer hands it.
# It takes some four minutes on stage 3-2, too long for CI.
#   scripts/memcheck.sh [LEVEL [SESSION]]
# LEVEL is the level's index (10, stage 3-2, by default) and SESSION a
# session file (tests/game/data/solutions/level32.txt by default). Every
# frame is drawn. Uses the default build (build/default), building the
# session player and the resources first; valgrind's log is kept in
# build/default/memcheck.log. Set MEMCHECK_NO_BUILD=1 to use the build as
# it is.
set -euo pipefail
cd "$(dirname "$0")/.."

level=${1:-10}
session=${2:-tests/game/data/solutions/level32.txt}
build=build/default
case "$session" in /*) ;; *) session=$PWD/$session ;; esac

if ! command -v valgrind >/dev/null; then
  echo "memcheck: valgrind is not installed (apt-get install valgrind)" >&2
  exit 2
fi
if [ -z "${MEMCHECK_NO_BUILD:-}" ]; then
  [ -f "$build/CMakeCache.txt" ] || bash scripts/test.sh --step configure
  cmake --build "$build" -j "$(nproc)" --target brenlow_session resources
fi

log=$PWD/$build/memcheck.log
supp=$PWD/scripts/memcheck.supp
start=$SECONDS
rc=0
# Uninitialised values are not looked for: the software GL driver's JIT code
# reads padding that memcheck cannot follow, and those reports are noise.
# Nor are mismatched frees: the engine's own operator new (with a file and
# line) is not one memcheck replaces, so every object it makes looks freed
# by the wrong function. The dynamic loader's word-wide string reads are
# suppressed (scripts/memcheck.supp). The session player stops 200 frames
# after the session's last step.
# Freed blocks are kept out of use for the whole run (a freelist of 500 MB,
# far above valgrind's 20 MB): a stray read that lands in a block freed
# early (the GL driver's own, at start-up) is then reported on every run,
# not only on the runs where nothing has taken that memory over yet.
(
  cd "$build/bin"
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" env ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy \
    LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=0 DBUS_SESSION_BUS_ADDRESS=disabled: HALVEX_TEST_DRAW_INTERVAL=1 \
    valgrind --tool=memcheck --undef-value-errors=no --show-mismatched-frees=no --leak-check=no \
    --freelist-vol=500000000 \
    --suppressions="$supp" --error-exitcode=97 \
    --num-callers=30 --log-file="$log" ./brenlow_session "$level" "$session" --every 500
) >/dev/null || rc=$?
took=$((SECONDS - start))

errors=$(grep -cE '^==[0-9]+== (Invalid (read|write|free)|Source and destination overlap)' "$log" || true)
echo "memcheck: level $level, $(basename "$session"): ${took}s, $errors invalid access(es); log in $log"
if [ "$errors" -gt 0 ]; then
  grep -A24 -E '^==[0-9]+== (Invalid (read|write|free)|Source and destination overlap)' "$log" | head -120
  exit 1
fi
# 97 is memcheck's own error count; anything else is the game's result (3:
# the player died, so the session no longer plays through).
if [ "$rc" -ne 0 ]; then
  echo "memcheck: the session ended with exit status $rc" >&2
  exit 1
fi

#!/usr/bin/env bash
# Builds and runs every test. GL tests run under Xvfb with Mesa, sound on
# OpenAL's null output, network tests on loopback only.
#   scripts/test.sh          RelWithDebInfo build
#   scripts/test.sh --asan   the same under AddressSanitizer + UBSan
set -euo pipefail
cd "$(dirname "$0")/.."

preset=default
for arg in "$@"; do
  case "$arg" in
    --asan) preset=asan ;;
    *) echo "usage: $0 [--asan]" >&2; exit 2 ;;
  esac
done

bash scripts/deps.sh

jobs=$(nproc)
# The sanitizer build moved to clang: a tree configured with another
# compiler cannot be reconfigured in place.
cache="build/$preset/CMakeCache.txt"
if [ "$preset" = asan ] && [ -f "$cache" ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang' "$cache"; then
  rm -rf "build/$preset"
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"

export ALSOFT_DRIVERS=null
export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1
preload=()
if [ "$preset" = asan ]; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
  # Mesa's software driver is opened and closed with the GL context; what it
  # keeps at exit then shows as leaks from an unknown module that no
  # suppression can name. Loaded up front it stays mapped and is attributed.
  dri=$(find /usr/lib -name swrast_dri.so -print -quit 2>/dev/null || true)
  if [ -n "$dri" ]; then
    export ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0
    preload=(env "LD_PRELOAD=$dri")
  fi
fi

# One virtual X server for the whole run; tests without the gl label ignore it.
xvfb-run -a -s "-screen 0 1280x1024x24" \
  "${preload[@]}" ctest --test-dir "build/$preset" --output-on-failure -j "$jobs" --timeout 300

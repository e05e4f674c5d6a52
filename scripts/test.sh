#!/usr/bin/env bash
# Builds and runs the tests. GL tests run under Xvfb with Mesa, sound on
# OpenAL's null output, network tests on loopback only. ctest runs in the
# build folder (build/<preset>), sharded over every core this process may use.
#   scripts/test.sh          RelWithDebInfo build, every test
#   scripts/test.sh --clang  the same built by clang (build/clang; CI's
#                            plain build, which clang compiles faster)
#   scripts/test.sh --asan   the same under AddressSanitizer + UBSan (clang)
#   scripts/test.sh --tsan   the threaded suites (sound, network, thread
#                            manager) under ThreadSanitizer (gcc)
#   scripts/test.sh --nosimd the suites of the layers with wide-float lanes
#                            (maths, engine, physics, renderer) built with
#                            their plain form (HALVEX_SIMD=OFF, clang)
# --step configure|build|test runs one step only (.ci/run times each).
set -euo pipefail
cd "$(dirname "$0")/.."

preset=default
step=all
while [ $# -gt 0 ]; do
  case "$1" in
    --clang) preset=clang ;;
    --asan) preset=asan ;;
    --tsan) preset=tsan ;;
    --nosimd) preset=nosimd ;;
    --step) step=${2:-}; shift ;;
    --step=*) step=${1#--step=} ;;
    *) echo "usage: $0 [--clang|--asan|--tsan|--nosimd] [--step configure|build|test]" >&2; exit 2 ;;
  esac
  shift
done
case "$step" in all|configure|build|test) ;; *) echo "$0: unknown step '$step'" >&2; exit 2 ;; esac

jobs=$(nproc)
build="build/$preset"

# The thread-sanitizer run covers the code that runs on several threads.
tsan_targets=(tests_sound tests_network tests_pal_base)
tsan_tests='^(sound|network)\.|^pal\.ThreadManager'
# The plain lanes must give the SSE2 build's bits wherever the lanes are used.
nosimd_targets=(tests_math tests_engine tests_engine_leaves engine_entry_smoke tests_physics2d tests_renderer)
nosimd_tests='^(math|engine|physics2d|renderer)\.'

if [ "$step" = all ] || [ "$step" = configure ]; then
  bash scripts/deps.sh
  # The presets other than the default name their compiler (the address
  # sanitizer's and the plain CI build's are clang, the thread sanitizer's
  # gcc): a tree configured with another compiler cannot be reconfigured in
  # place.
  cache="$build/CMakeCache.txt"
  case "$preset" in
    clang|asan|nosimd) compiler='clang\+\+' ;;
    tsan) compiler='g\+\+' ;;
    *) compiler='' ;;
  esac
  if [ -n "$compiler" ] && [ -f "$cache" ] && ! grep -Eq "^CMAKE_CXX_COMPILER:[^=]*=(.*/)?$compiler\$" "$cache"; then
    rm -rf "$build"
  fi
  # HALVEX_WERROR, HALVEX_BENCH, HALVEX_DEBUG_INFO, HALVEX_TEST_OPT_LEVEL and
  # HALVEX_UNITY in the environment override the preset's choice (CI turns
  # warnings into errors, leaves the benchmarks out and builds for speed of
  # building).
  options=()
  for var in HALVEX_WERROR HALVEX_BENCH HALVEX_DEBUG_INFO HALVEX_TEST_OPT_LEVEL HALVEX_UNITY; do
    if [ -n "${!var:-}" ]; then options+=(-D"$var=${!var}"); fi
  done
  cmake --preset "$preset" "${options[@]}" >/dev/null
fi

if [ "$step" = all ] || [ "$step" = build ]; then
  if [ "$preset" = tsan ]; then
    cmake --build --preset "$preset" -j "$jobs" --target "${tsan_targets[@]}"
  elif [ "$preset" = nosimd ]; then
    cmake --build --preset "$preset" -j "$jobs" --target "${nosimd_targets[@]}"
  else
    cmake --build --preset "$preset" -j "$jobs"
  fi
fi

if [ "$step" = all ] || [ "$step" = test ]; then
  export ALSOFT_DRIVERS=null
  export SDL_AUDIODRIVER=dummy
  export LIBGL_ALWAYS_SOFTWARE=1
  # Software GL rasterizes on helper threads that meet at a barrier for
  # every draw and every frame. The tests run in parallel processes already
  # and mostly draw with rasterizing off, so the threads only add their
  # hand-offs: in the caller's thread a stage's play takes about 40 % less
  # CPU. The pixels are the same.
  export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
  # SDL's video looks for a session bus once a process (for the screen
  # saver and input methods). The test runs have none, and without an
  # address libdbus tries to launch one, forking the test process and
  # failing, and keeps a block it never frees: the sanitizer run then
  # symbolizes that leak at the exit of every window test to match its
  # suppression, for about half a second of each process. A bus that is
  # disabled by its address fails at once and allocates nothing.
  export DBUS_SESSION_BUS_ADDRESS=disabled:
  # A GL test process spends much of its time faulting in, a page at a
  # time, the memory its textures take (the decoded pictures and Mesa's
  # copies of them). glibc's malloc on transparent huge pages (where the
  # kernel offers them on request) takes about half those faults and a
  # quarter off the process's time. The sanitizer runs bring their own
  # allocator, which ignores the setting.
  export GLIBC_TUNABLES=${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1
  preload=()
  select=()
  case "$preset" in
    asan)
      export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
      export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
      export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
      # Mesa's software driver and GLVND's Mesa vendor libraries are opened
      # and closed with the GL context; blocks that only their globals still
      # point to then show at exit as leaks from an unknown module that no
      # suppression can name. Loaded up front they stay mapped to the end.
      # The EGL pair is opened only when SDL's X11 video fails to start and
      # SDL falls back to its offscreen driver, which draws through EGL: its
      # unloaded globals were the occasional 1608-byte leak at an unknown
      # address.
      pinned=()
      for lib in swrast_dri.so libGLX_mesa.so.0 libEGL.so.1 libEGL_mesa.so.0; do
        found=$(find /usr/lib -name "$lib" -print -quit 2>/dev/null || true)
        if [ -n "$found" ]; then pinned+=("$found"); fi
      done
      if [ ${#pinned[@]} -gt 0 ]; then
        export ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0
        preload=(env "LD_PRELOAD=$(IFS=:; echo "${pinned[*]}")")
      fi
      ;;
    tsan)
      export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp"
      select=(-R "$tsan_tests")
      ;;
    nosimd)
      select=(-R "$nosimd_tests")
      ;;
  esac

  # One virtual X server for the whole run; tests without the gl label ignore
  # it. Without xvfb-run (a developer machine) the tests see the real display,
  # or, with none, skip what needs a window and say so; under CI they fail.
  # An X server resets itself whenever its last client leaves, and drops a
  # connection that arrives during the reset: a test opening a window just
  # as the only other one closed then found no display (one window test in
  # thirty, with a game test running beside it). -noreset keeps it up.
  xvfb=()
  if command -v xvfb-run >/dev/null; then
    xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")
  elif [ -z "${DISPLAY:-}" ]; then
    echo "test: no xvfb-run and no DISPLAY: tests that need a window will skip (fail under CI=true)"
  fi
  ctest_args=(--test-dir "$build" --output-on-failure -j "$jobs" --timeout 300 "${select[@]}")
  # A build that runs whole suites in a process (HALVEX_TEST_PROCESS=suite)
  # has each suite write its results, and counts tests from them at the end
  # (ctest's own closing lines count processes).
  tallied=0
  junit_gl=()
  junit_other=()
  junit_all=()
  if [ -d "$build/suite-tests" ]; then
    tallied=1
    rm -rf "$build/suite-tests/results" "$build/suite-tests"/ctest-*.xml
    mkdir -p "$build/suite-tests/results"
    junit_gl=(--output-junit "$PWD/$build/suite-tests/ctest-gl.xml")
    junit_other=(--output-junit "$PWD/$build/suite-tests/ctest-other.xml")
    junit_all=(--output-junit "$PWD/$build/suite-tests/ctest-all.xml")
  fi
  rc=0
  if [ ${#preload[@]} -gt 0 ]; then
    # Only the tests that open a window need the GL stack pinned; loading
    # it costs every other test process a third of its time, so they run
    # in a second pass without it. Both passes always run.
    "${xvfb[@]}" "${preload[@]}" ctest "${ctest_args[@]}" -L '^gl$' "${junit_gl[@]}" || rc=$?
    "${xvfb[@]}" ctest "${ctest_args[@]}" -LE '^gl$' "${junit_other[@]}" || rc=$?
  else
    "${xvfb[@]}" ctest "${ctest_args[@]}" "${junit_all[@]}" || rc=$?
  fi
  if [ "$tallied" = 1 ]; then
    bash scripts/suite_tally.sh "$build" "$build"/suite-tests/ctest-*.xml || rc=$?
  fi
  exit "$rc"
fi

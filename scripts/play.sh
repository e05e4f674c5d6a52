#!/usr/bin/env bash
# Sets up what is missing, builds the game with its resources and starts it.
# The game keeps options.txt in the folder it is started from (this one
# unless BRENLOW_HOME names another); without one it comes up fullscreen.
# Without a display it runs under xvfb-run (nothing to see, but it starts).
#   scripts/play.sh            build (RelWithDebInfo) and play
# CMAKE_BUILD_PARALLEL_LEVEL in the environment sets the build's jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target brenlow resources
game=$PWD/build/default/bin/brenlow
cd "${BRENLOW_HOME:-$PWD}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play.sh: no display set (DISPLAY, WAYLAND_DISPLAY): running brenlow under xvfb-run, off screen" >&2
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$game"
fi
exec "$game"

#!/usr/bin/env bash
# Sets up what is missing, builds the game with its resources and starts it.
# The game keeps options.txt in the folder it is started from (this one
# unless BRENLOW_HOME names another); without one it comes up fullscreen.
#   scripts/play.sh            build (RelWithDebInfo) and play
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target brenlow resources
home=${BRENLOW_HOME:-$PWD}
cd "$home"
exec "$OLDPWD/build/default/bin/brenlow"

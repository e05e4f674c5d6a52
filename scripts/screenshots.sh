#!/usr/bin/env bash
# Builds the screenshot tool with the game's resources and takes the README's
# pictures (the menu and each world's first stage) into docs/screenshots, or
# into the folder given. Always on a virtual X screen of its own: on a
# desktop, a window over the game's would cover part of what is read back.
#   scripts/screenshots.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target brenlow_screenshot resources
exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" build/default/bin/brenlow_screenshot "${1:-docs/screenshots}"

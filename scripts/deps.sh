#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with, only when
# something is missing. Run by the other scripts; needs Debian's apt, and root
# (or sudo) only when something has to be installed.
set -euo pipefail

# What each group is for (the README lists the same):
#   toolchain    build-essential cmake ninja-build pkg-config, clang with its
#                sanitizer and libFuzzer runtimes (the asan and tsan builds),
#                lld (links every build several times faster than ld)
#   tests        GoogleTest/GoogleMock, Google Benchmark
#   platform     SDL2 and SDL2_image (window, input, picture decoding), Xlib
#                (the size and place the X server granted a window) and
#                XTEST (the input tests play another client's warps and keys)
#   graphics     Mesa's OpenGL and GLU, its software driver, Xvfb for the
#                tests that need a window, twm (the window tests' desktop
#                with a window manager that draws a title bar and offers no
#                EWMH fullscreen) and the X core fonts its own set-up names
#                (helvetica, fixed: without them it ends as it starts)
#   sound        OpenAL (run on its null output in tests), Ogg Vorbis
#   scripting    Lua 5.1
#   resources    libpng, FreeType and the DejaVu fonts (the placeholder-resource generator)
# Optional, only with `--box2d` or HALVEX_BENCH_BOX2D=ON in the environment:
#   box2d        Box2D, for the physics benchmark's comparison (CMake option
#                HALVEX_BENCH_BOX2D, off by default; CI never needs it)
# Optional, only with `--love` or HALVEX_BENCH_LOVE=ON in the environment:
#   love         LÖVE, for the sprite scene's comparison (CMake option
#                HALVEX_BENCH_LOVE, off by default; CI never needs it)
HALVEX_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-image-dev libx11-dev libxtst-dev
  libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri mesa-utils
  xvfb xauth twm xfonts-base xfonts-75dpi
  libopenal-dev libopenal1 libvorbis-dev libogg-dev
  liblua5.1-0-dev
  libpng-dev libfreetype-dev fonts-dejavu-core
  zlib1g-dev
)

box2d=0
love=0
for arg in "$@"; do
  case "$arg" in
    --box2d) box2d=1 ;;
    --love) love=1 ;;
    *) echo "deps: unknown option $arg (known: --box2d, --love)" >&2; exit 2 ;;
  esac
done
case "${HALVEX_BENCH_BOX2D:-}" in
  ON|on|1|TRUE|true|YES|yes) box2d=1 ;;
esac
case "${HALVEX_BENCH_LOVE:-}" in
  ON|on|1|TRUE|true|YES|yes) love=1 ;;
esac
if [ "$box2d" -eq 1 ]; then
  HALVEX_PACKAGES+=(libbox2d-dev)
fi
if [ "$love" -eq 1 ]; then
  HALVEX_PACKAGES+=(love)
fi

missing=()
for p in "${HALVEX_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "deps: missing Debian packages: ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "deps: installing system packages needs root; run as root or install sudo, or install them yourself:" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "deps: installing system packages needs root: asking sudo"
  SUDO=(sudo)
fi
# Another apt run (a second checkout's script, unattended upgrades) may hold
# the package lock; wait for it instead of failing at once.
lock=(-o DPkg::Lock::Timeout=600)
echo "deps: apt-get update, then apt-get install ${missing[*]}"
"${SUDO[@]}" apt-get "${lock[@]}" update -qq
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
echo "deps: installed ${missing[*]}"

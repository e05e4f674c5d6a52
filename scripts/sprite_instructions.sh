#!/usr/bin/env bash
# The instructions of one frame of the sprite scene on each side of
# bench_sprite_love, counted by valgrind's callgrind (which the machine's
# load does not move), split by where they run: the side's own code, the
# software GL driver, and the code made at run time.
#   scripts/sprite_instructions.sh [COUNT [SIZE]]
# COUNT sprites (1000 by default) of SIZE pixels (1 by default). Each side
# runs one round of its protocol twice, with 20 and with 60 timed frames
# after 10 of warm-up and no floor frames; the difference over 40 frames is
# one frame, free of start-up and shut-down. Both sides draw the chequer
# bench_sprite_love hands them.
#
# Own code: the engine side is one program (engine, renderer and scene
# statically linked); LÖVE's is its program, LuaJIT's library and LuaJIT's
# traces. Code made at run time has no object: llvmpipe's shaders start on
# a page of their own, LuaJIT's traces anywhere in its code area, and the
# two are told apart by that. The C library's share (allocation and copies
# on both sides) is shown apart.
#
# Needs the default build configured with -DHALVEX_BENCH_LOVE=ON (after
# scripts/deps.sh --love), valgrind and python3; builds bench_sprite_love
# unless SPRITE_NO_BUILD=1. Keeps callgrind's files in build/default/callgrind/.
# Runs under xvfb-run; takes some ten minutes.
set -euo pipefail
cd "$(dirname "$0")/.."

count=${1:-1000}
size=${2:-1}
build=build/default
out=$PWD/$build/callgrind
bench=$PWD/$build/bin/bench_sprite_love
love=$(command -v love || true)

for tool in valgrind python3 xvfb-run; do
  if ! command -v "$tool" >/dev/null; then
    echo "sprite_instructions: $tool is not installed" >&2
    exit 2
  fi
done
if [ -z "$love" ]; then
  echo "sprite_instructions: LÖVE is not installed (scripts/deps.sh --love)" >&2
  exit 2
fi
if [ -z "${SPRITE_NO_BUILD:-}" ]; then
  cmake --build "$build" --target bench_sprite_love
fi
if [ ! -x "$bench" ]; then
  echo "sprite_instructions: no $bench (configure with -DHALVEX_BENCH_LOVE=ON)" >&2
  exit 2
fi
mkdir -p "$out"

# The engine side's picture: bench_sprite_love's chequer of opaque and
# half-transparent 8 x 8 cells (LÖVE's side makes its own in Lua).
chequer=$out/chequer.raw
python3 - "$chequer" <<'EOF'
import struct, sys
side = 64
on, off = bytes([255, 204, 51, 255]), bytes([51, 102, 255, 128])
header = b"".join(struct.pack("<I", v) for v in (0, side, side, side * 4))
texels = b"".join(on if (x // 8 + y // 8) % 2 == 0 else off for y in range(side) for x in range(side))
open(sys.argv[1], "wb").write(header + texels)
EOF

export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=0
export DBUS_SESSION_BUS_ADDRESS=disabled:

run() {  # side frames
  local side=$1 frames=$2 command
  if [ "$side" = engine ]; then
    command=("$bench" --scene-side "$count" "$size" "$chequer" "$frames" 10 0)
  else
    command=("$love" "$PWD/bench/engine/love_sprite_scene" "$count" "$size" "$frames" 10 0)
  fi
  echo go | xvfb-run -a -s "-screen 0 1280x1024x24" valgrind --tool=callgrind \
    --callgrind-out-file="$out/$side-$frames.out" "${command[@]}" >"$out/$side-$frames.log" 2>&1 || {
    echo "sprite_instructions: the $side side failed ($out/$side-$frames.log)" >&2
    exit 1
  }
}
# A first run of one frame leaves every shader either side needs in Mesa's
# shader cache, so that neither counted run compiles one (compiling under
# valgrind also takes minutes).
for side in engine love; do
  run "$side" 1
  run "$side" 20
  run "$side" 60
done

python3 - "$out" "$count" "$size" <<'EOF'
import collections, re, sys

out, count, size = sys.argv[1], int(sys.argv[2]), sys.argv[3]
FRAMES = 40  # 60 - 20

def self_costs(path):
    """Self instructions per (object, function) of a callgrind file."""
    names = {"ob": {}, "fn": {}}
    costs = collections.Counter()
    obj = fn = None
    skip_next = False  # the line after calls= is the call's inclusive cost
    for line in open(path, errors="replace"):
        if not line.strip():
            continue
        if line[0].isdigit() or line[0] in "+-*":
            if skip_next:
                skip_next = False
                continue
            parts = line.split()
            if len(parts) >= 2:
                costs[(obj, fn)] += int(parts[1])
            continue
        if line.startswith("calls="):
            skip_next = True
            continue
        m = re.match(r"(c?)(ob|fn)=(?:\((\d+)\))?\s*(.*)", line.rstrip("\n"))
        if not m:
            continue
        called, kind, ident, name = m.groups()
        table = names[kind]
        if ident is not None:
            if name:
                table[ident] = name
            name = table.get(ident, name)
        if not called:
            if kind == "ob":
                obj = name
            else:
                fn = name
    return costs

def group(side, obj, fn):
    base = (obj or "").rsplit("/", 1)[-1]
    if base == "???" or obj is None:
        address = int(re.match(r"0x([0-9a-f]+)", fn or "0x1").group(1), 16)
        return "driver (llvmpipe shaders)" if address % 4096 == 0 else "own (LuaJIT traces)"
    if side == "engine" and base == "bench_sprite_love":
        return "own"
    if side == "love" and (base.startswith("love") or base.startswith("libluajit")):
        return "own"
    if "dri" in obj or base.startswith(("libGL", "libglapi", "libLLVM", "libgallium")):
        return "driver"
    if base.startswith("libc.so"):
        return "C library"
    return "other"

totals = {}
for side in ("engine", "love"):
    before = self_costs(f"{out}/{side}-20.out")
    after = self_costs(f"{out}/{side}-60.out")
    groups = collections.Counter()
    for key in set(before) | set(after):
        groups[group(side, *key)] += (after.get(key, 0) - before.get(key, 0)) / FRAMES
    totals[side] = groups

print(f"instructions per frame, {count} sprites of {size} px (callgrind, {FRAMES} frames)")
names = sorted(set(totals["engine"]) | set(totals["love"]), key=lambda g: (not g.startswith("own"), g))
print(f"{'':28s} {'engine':>12s} {'LÖVE':>12s}")
for name in names:
    print(f"{name:28s} {totals['engine'].get(name, 0):12.0f} {totals['love'].get(name, 0):12.0f}")
own = {side: sum(v for k, v in totals[side].items() if k.startswith("own")) for side in totals}
print(f"{'own, all':28s} {own['engine']:12.0f} {own['love']:12.0f}")
print(f"own per sprite: engine {own['engine'] / count:.0f}, LÖVE {own['love'] / count:.0f}, "
      f"engine/LÖVE {own['engine'] / own['love']:.2f}")
EOF

#!/usr/bin/env bash
# Reports the includes that sources do not use, by include-what-you-use
# (Debian's `iwyu` package). A report only: nothing is changed, a finding
# fails nothing, and CI does not run it.
#   scripts/iwyu.sh [folder-or-file ...]   (default: halvex game)
# IWYU_JOBS in the environment sets how many files are read at once
# (default: every core).
# Each source is read on its own, as clang sees it without the merged
# batches and the precompiled header of the normal builds (either one hides
# an include a source forgot, and so an include it no longer needs). The
# tree is configured, never built, in build/iwyu; the full output of the
# tool is kept in build/iwyu/report.txt. Then, per file, the lines it could
# drop, and the totals: the project's own includes ("...") found unused out
# of those in the folders read.
# What the tool suggests adding is in the full output only: sources that
# reach a header through another that names it are left as they are.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v iwyu_tool >/dev/null || ! command -v include-what-you-use >/dev/null; then
  echo "iwyu: include-what-you-use is missing (apt-get install iwyu)" >&2
  exit 2
fi

paths=("$@")
if [ ${#paths[@]} -eq 0 ]; then paths=(halvex game); fi
for path in "${paths[@]}"; do
  if [ ! -e "$path" ]; then
    echo "iwyu: no such folder or file: $path" >&2
    exit 2
  fi
done

build=build/iwyu
# clang's own flags: the tool is clang and reads the compile commands as
# they are.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DHALVEX_UNITY=OFF -DHALVEX_PCH=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null

# The sources of the compile commands below the paths asked for (a header
# is read with the source of its own name).
mapfile -t sources < <(python3 - "$build/compile_commands.json" "${paths[@]}" <<'EOF'
import json, os, sys
root = os.getcwd()
wanted = [os.path.normpath(os.path.join(root, p)) for p in sys.argv[2:]]
seen = set()
for entry in json.load(open(sys.argv[1])):
    source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if source in seen or not source.startswith(root + os.sep):
        continue
    if any(source == w or source.startswith(w + os.sep) for w in wanted):
        seen.add(source)
        print(os.path.relpath(source, root))
EOF
)
if [ ${#sources[@]} -eq 0 ]; then
  echo "iwyu: no compiled source below ${paths[*]}" >&2
  exit 2
fi

report="$build/report.txt"
# Forward declarations are not offered in place of includes: the report
# names includes that nothing in the file uses at all.
iwyu_tool -p "$build" -j "${IWYU_JOBS:-$(nproc)}" "${sources[@]}" -- \
  -Xiwyu --no_fwd_decls -Xiwyu --quoted_includes_first >"$report" 2>&1 || true

python3 - "$report" "${paths[@]}" <<'EOF'
import os, re, sys
report, paths = sys.argv[1], sys.argv[2:]
unused = {}
current = None
removing = False
for line in open(report, errors="replace"):
    line = line.rstrip("\n")
    m = re.match(r"^(\S.*) should remove these lines:$", line)
    if m:
        current, removing = m.group(1), True
        continue
    if removing:
        if not line.strip():
            removing = False
            continue
        m = re.match(r"^- (#include\s+\S+)\s+// lines (\d+)-", line)
        if m and os.path.exists(current):
            unused.setdefault(os.path.relpath(current), []).append((int(m.group(2)), m.group(1)))
project_unused = 0
for name in sorted(unused):
    print(name)
    for number, include in sorted(unused[name]):
        print(f"  {number}: {include}")
        if '"' in include:
            project_unused += 1
project_total = 0
for path in paths:
    files = [path] if os.path.isfile(path) else [
        os.path.join(d, f) for d, _, fs in os.walk(path) for f in fs if f.endswith((".cpp", ".h"))]
    for file in files:
        with open(file, errors="replace") as text:
            project_total += sum(1 for line in text if line.startswith('#include "'))
other = sum(len(v) for v in unused.values()) - project_unused
print(f"unused includes: {project_unused} of the project's {project_total} in {' '.join(paths)}, "
      f"and {other} of the system's; full output in {report}")
EOF

#!/usr/bin/env bash
# Lists the engine's small zero-filled statics that start-up code names, one mangled name a line,
# into cmake/EngineStartupData.txt. Optimised builds link them together at the head of .bss
# (cmake/StartupOrder.cmake): the static constructors alone write some four hundred of them, which
# the link otherwise scatters over the whole .bss, so that a start first-touched a page for every
# few of them.
#
# Usage: scripts/startup-data.sh [BUILD_DIR]   (default build/bench; needs the engine built there,
# and cmake/EngineStartupOrder.txt, which scripts/startup-order.sh writes). The statics are read from
# the code: those that the static constructors and the functions of that list address directly.
# Run it again after scripts/startup-order.sh; a name that no longer exists is skipped by the link.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build/bench}"
engine="$build/engine"
if [ ! -x "$engine" ]; then
  echo "startup-data: $engine is not built" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/engine-startup-data.XXXXXX")
trap 'rm -rf "$work"' EXIT
nm -S --defined-only "$engine" >"$work/symbols"
readelf -SW "$engine" >"$work/sections"
objdump -d --no-show-raw-insn "$engine" >"$work/code"

python3 - "$work" cmake/EngineStartupOrder.txt cmake/EngineStartupData.txt <<'EOF'
import re
import sys

work, listed_path, out_path = sys.argv[1:4]
# Larger statics are tables of which a start uses the head at most: gathered, they would part the
# small ones that share their pages.
MAX_BYTES = 2048

# The main .bss and the region this list gathers (in a build linked with it already); the
# registration region before them is placed by rules of its own.
regions = []
for line in open(f"{work}/sections"):
    fields = line.replace("[ ", "[").split()
    if len(fields) > 5 and fields[1] in (".bss", ".bss.first_touch"):
        regions.append((int(fields[3], 16), int(fields[5], 16)))
if not regions:
    sys.exit("startup-data: the engine has no .bss")

# Zero-filled statics (nm types b and B) of those regions.
small = set()
for line in open(f"{work}/symbols"):
    fields = line.split()
    # Versioned names (stdout@GLIBC...) are the C library's, copied here by the loader.
    if len(fields) == 4 and fields[2] in ("b", "B") and "@" not in fields[3]:
        address, size = int(fields[0], 16), int(fields[1], 16)
        if any(start <= address < start + length for start, length in regions) and 0 < size <= MAX_BYTES:
            small.add(fields[3])

listed = {line.strip() for line in open(listed_path)}
function = re.compile(r"^[0-9a-f]+ <(.*)>:$")
# Every instruction that addresses a static names it in objdump's comment "# <address> <name+offset>".
addressed = re.compile(r"# [0-9a-f]+ <([^>+]+)")
named = set()
keep = False
for line in open(f"{work}/code"):
    start = function.match(line)
    if start:
        keep = start.group(1) in listed or start.group(1).startswith("_GLOBAL__sub_I_")
        continue
    if keep:
        hit = addressed.search(line)
        if hit and hit.group(1) in small:
            named.add(hit.group(1))

with open(out_path, "w") as out:
    for name in sorted(named):
        out.write(name + "\n")
print(f"startup-data: {len(named)} statics in {out_path}")
EOF

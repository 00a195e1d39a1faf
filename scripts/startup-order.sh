#!/usr/bin/env bash
# Lists the engine's functions that a run of the sample game to its first frame executes (start-up,
# that frame and the shutdown after it), one mangled name a line, into cmake/EngineStartupOrder.txt.
# Optimised builds link those functions together at the head of the executable's code
# (cmake/StartupOrder.cmake): the kernel maps code around every fault in 64 KB windows, so start-up
# code spread over the whole text would make nearly all of it resident.
#
# Usage: scripts/startup-order.sh [BUILD_DIR]   (default build/bench; needs engine and MakeE2EData
# built there, and valgrind). Run it again after large changes to what start-up runs: a name that no
# longer exists is skipped by the link, and a new function only sits in the rest of the code.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build/bench}"
engine="$build/engine"
maker="$build/MakeE2EData"
for program in "$engine" "$maker"; do
  if [ ! -x "$program" ]; then
    echo "startup-order: $program is not built" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/engine-startup-order.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$maker" "$work/game" >/dev/null
# The engine ends with 2 when its frame limit ends the run.
status=0
valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/calls" \
  "$engine" --data "$work/game" --lock-file "$work/game/order.lock" --fixed-step 0.0333333 --frame-limit 2 \
  >/dev/null 2>"$work/valgrind.log" || status=$?
if [ "$status" -ne 2 ]; then
  echo "startup-order: the engine ended with $status" >&2
  cat "$work/valgrind.log" >&2
  exit 1
fi
if ! grep -q "^boot$" "$work/game/out.txt"; then
  echo "startup-order: the sample did not reach its first frame" >&2
  exit 1
fi

# Callgrind names each function once as "fn=(id) name" or "cfn=(id) name"; only the executable's own
# code symbols are kept (the shared libraries are mapped apart). Callgrind gives one name for code
# that has several (a complete-object constructor is an alias of the base-object one, whose name the
# section bears), so every name at an executed address is listed.
grep -oE '^c?fn=\([0-9]+\) .*' "$work/calls" | sed -E 's/^c?fn=\([0-9]+\) //' | LC_ALL=C sort -u >"$work/executed"
nm --defined-only "$engine" | awk '$2 ~ /^[tTwW]$/ { print $1, $3 }' >"$work/defined"
awk 'NR == FNR { executed[$1] = 1; next }
     { names[$1] = names[$1] " " $2; if ($2 in executed) run[$1] = 1 }
     END { for (address in run) { n = split(names[address], list, " "); for (i = 1; i <= n; i++) print list[i] } }' \
  "$work/executed" "$work/defined" | LC_ALL=C sort -u >cmake/EngineStartupOrder.txt
echo "startup-order: $(wc -l <cmake/EngineStartupOrder.txt) functions in cmake/EngineStartupOrder.txt"

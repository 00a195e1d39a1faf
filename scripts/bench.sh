#!/usr/bin/env bash
# Builds the optimised preset and runs every benchmark program, then prints one table: each engine
# benchmark beside the alternatives it is paired with, as medians of several repetitions.
#
# Pairing is by name: BM_<Thing>_Engine is the engine's figure and every BM_<Thing>_<Alternative>
# (same Thing, same arguments) an alternative (a templated BM_<Thing><EngineType> beside
# BM_<Thing><OtherType> likewise); ratio = engine time / alternative time, so below 1
# means the engine is faster. Extra arguments go to every benchmark program
# (e.g. --benchmark_filter=Map).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
export CCACHE_BASEDIR="$PWD"
preset=bench
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc 2>/dev/null || echo 2)"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for program in build/"$preset"/bench_*; do
  [ -x "$program" ] || continue
  echo "bench: $(basename "$program")" >&2
  "$program" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$out/$(basename "$program").json" --benchmark_out_format=json "$@" >/dev/null 2>"$out/$(basename "$program").log" ||
    { cat "$out/$(basename "$program").log" >&2; exit 1; }
done

python3 - "$out" <<'PY'
import glob, json, re, sys

# name -> median real time in ns
medians = {}
for path in sorted(glob.glob(sys.argv[1] + "/*.json")):
    try:
        with open(path) as f:
            data = json.load(f)
    except ValueError:  # a program whose benchmarks were all filtered out writes nothing
        continue
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
    for b in data.get("benchmarks", []):
        if b.get("aggregate_name") != "median":
            continue
        medians[b["run_name"]] = b["real_time"] * scale[b.get("time_unit", "ns")]

def split(name):
    # BM_<Thing>_<Variant>[/args...] -> (Thing + args, Variant)
    base, _, args = name.partition("/")
    # A templated benchmark BM_<Thing><EngineType> / BM_<Thing><OtherType> pairs the same way.
    m = re.match(r"BM_(.+)_([A-Za-z0-9]+)$", base) or re.match(r"BM_(.+)<(\w+)>$", base)
    if not m:
        return None
    variant = "Engine" if m.group(2).startswith("Engine") else m.group(2)
    return (m.group(1) + ("/" + args if args else ""), variant)

groups = {}
for name, ns in medians.items():
    key = split(name)
    if key:
        groups.setdefault(key[0], {})[key[1]] = ns

def fmt(ns):
    for unit, div in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= div:
            return "%.3g %s" % (ns / div, unit)
    return "%.3g ns" % ns

rows = []
unpaired = []
for thing in sorted(groups):
    variants = groups[thing]
    engine = variants.get("Engine")
    others = {k: v for k, v in variants.items() if k != "Engine"}
    if engine is None or not others:
        unpaired.extend("BM_%s_%s" % (thing.split("/")[0], k) + ("/" + thing.partition("/")[2] if "/" in thing else "")
                        for k in variants)
        continue
    for alt, ns in sorted(others.items()):
        rows.append((thing, fmt(engine), alt, fmt(ns), "%.2f" % (engine / ns)))
unpaired += [n for n in medians if not split(n)]

head = ("benchmark", "engine", "alternative", "alternative time", "ratio")
widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(len(head))]
line = lambda r: "  ".join(str(c).ljust(w) for c, w in zip(r, widths))
print(line(head))
print(line(["-" * w for w in widths]))
for r in rows:
    print(line(r))
if unpaired:
    print("\nnot paired (name them BM_<Thing>_Engine / BM_<Thing>_<Alternative>): " + ", ".join(sorted(unpaired)))
PY

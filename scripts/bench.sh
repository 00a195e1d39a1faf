#!/usr/bin/env bash
# Builds the optimised preset and runs every benchmark, then prints one table: each engine
# benchmark beside the alternatives it is paired with, and how each engine benchmark with several
# sizes grows from one size to the next.
#
# Each file's benchmarks run in several processes one after another (runs), each measuring every
# benchmark once, in an order shuffled anew in every run. A shared machine runs at two speeds, in
# phases of seconds: in a slow phase the same loop takes up to 1.7 times as long, with no stolen time
# on record. The two sides of a pair measured in one run lie a second or two apart, so a phase mostly
# lands on both of them: each run gives one ratio of the pair, and the table judges the pair by the
# median of those ratios, with their lowest and highest beside it. Times shown are medians over the
# runs. Another program on a run's processors (or time stolen from them) is no phase: it lands on
# the two sides unevenly, so such a run is measured again.
#
# Pairing is by name: BM_<Thing>_Engine is the engine's figure and every BM_<Thing>_<Alternative>
# (same Thing, same arguments) an alternative (a templated BM_<Thing><EngineType> beside
# BM_<Thing><OtherType> likewise); an alternative without arguments stands beside every argument
# of the engine's. ratio = engine time / alternative time, so below 1 means the engine is faster.
#
# Goals: a line of a Bench/*.cpp (or Bench/stock_lua/*.cpp) source
#     // bench goal: <Thing> <Alternative> <= <ratio>
#     // bench goal: <Thing> <Alternative> <= <ratio> (floor)
#     // bench goal: <Thing> <Alternative> (floor)
# names the most the ratio of that pair may be (<Thing> without arguments covers every argument;
# with them, only that one), and "(floor)" says the alternative leaves out work the engine must do,
# so that the ratio cannot reach 1 (a floor without a ratio has no goal). The table shows the goal
# and whether it is met beside the ratio, and "(floor)" after the alternative's name. The
# alternative "growth" names the most the growth table's time ratio may be from one size of <Thing>
# to the next (<Thing>/<size>: the step to that size only); that table shows each floor's own time
# ratio beside the engine's. A goal line
# that names no pair of the table (among the benchmarks the filter picked) is listed below it, so a
# renamed benchmark never drops its goal unseen.
#
# Each run of each file of Bench/ is a process of its own, so that what one file leaves behind
# (mounted locations, written files, started threads, warmed caches) never shows in another's
# figures.
# Usage: scripts/bench.sh [--cpus LIST] [benchmark options...]
#   --cpus LIST  the processors to run on, as taskset takes them (default: those this shell may
#                use). A file marked "// bench: threaded" runs on all of them; every other file is
#                pinned to the first, so that single-threaded figures never move between cores.
#   A --benchmark_filter=REGEX option picks benchmarks by name (without arguments); every other
#   option goes to every process (e.g. --benchmark_min_time=0.1).
set -euo pipefail
cd "$(dirname "$0")/.."

cpus=""
filter=""
pass=()
while [ $# -gt 0 ]; do
  case "$1" in
    --cpus) cpus="$2"; shift 2 ;;
    --cpus=*) cpus="${1#--cpus=}"; shift ;;
    --benchmark_filter=*) filter="${1#--benchmark_filter=}"; shift ;;
    *) pass+=("$1"); shift ;;
  esac
done
if [ -z "$cpus" ]; then
  cpus=$(python3 -c 'import os; print(",".join(str(c) for c in sorted(os.sched_getaffinity(0))))')
fi
first_cpu=$(python3 - "$cpus" <<'PY'
import sys
part = sys.argv[1].split(",")[0]
print(part.split("-")[0])
PY
)
cpu_count=$(taskset -c "$cpus" nproc)

scripts/setup.sh
export CCACHE_BASEDIR="$PWD"
preset=bench
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$cpu_count"

# Every process's own report (each benchmark's time, with its counters) stays in the build folder
# after the run, beside the table made from it.
out="$PWD/build/$preset/bench-results"
rm -rf "$out"
mkdir -p "$out"
# Each benchmark process has a user folder of its own, on the build's disk as a player's would be
# (durable writes cost there what they cost a player), so that what earlier runs left in a user
# folder (session stores that every start-up scans, preferences, saves) never shows in a figure.
homes=$(mktemp -d "$PWD/build/$preset/bench-homes.XXXXXX")
trap 'rm -rf "$homes"' EXIT
# The busy and stolen ticks so far of the processors $1 (ids joined by ","), as "<busy> <stolen>".
processor_ticks() {
  awk -v ids="$1" 'BEGIN { n = split(ids, list, ","); for (i = 1; i <= n; i++) wanted["cpu" list[i]] = 1 }
    ($1 in wanted) { busy += $2 + $3 + $4 + $7 + $8; stolen += $9 } END { print busy, stolen }' /proc/stat
}
tick_ms=$((1000 / $(getconf CLK_TCK)))
# The processor time (user and system, ms) this shell's finished children took between two
# outputs of the times builtin (its second line is the children's); the builtin runs in this shell,
# since a subshell would report its own children only.
children_ms() {
  awk 'function ms(t) { split(t, p, /[ms]/); return (p[1] * 60 + p[2]) * 1000 }
    FNR == 2 { total[FILENAME] = ms($1) + ms($2) } END { printf "%d\n", total[ARGV[2]] - total[ARGV[1]] }' "$1" "$2"
}
# Runs of each file: the median of eleven ratios moves only when six runs of a pair move together.
runs=11
# A run is measured again, at most twice, when its processors did other work (or had time stolen)
# for more than a twentieth of it: such a run times the machine's other load as much as the
# benchmarks (a busy loop sharing the processor makes the idle frame's ratio to its floor 1.85 where
# it is 1.2 alone).
attempts=3
# Runs one family's benchmarks ($3, names joined by "|") of $program on the processors $2, $runs
# times: each process measures each benchmark once (the library's own sizing of the iteration count
# first), in a shuffled order, and writes $out/<family>.run<N>.json.
#
# Beside each run kept, what else its processors did meanwhile goes to $out/<family>.shared, one
# line a run: "<run> <wall ms> <its own processor ms> <other work's ms> <stolen ms> <attempts>",
# from /proc/stat's ticks of those processors (busy and stolen) and the shell's children's times
# before and after.
run_family() {
  echo "bench: $1 (processors $2, $runs runs)" >&2
  local run ids before after start end attempt figures
  ids=$(python3 -c '
import sys
ids = []
for part in sys.argv[1].split(","):
    low, _, high = part.partition("-")
    ids += range(int(low), int(high or low) + 1)
print(",".join(map(str, ids)))' "$2")
  for run in $(seq "$runs"); do
    for attempt in $(seq "$attempts"); do
      rm -rf "${homes:?}/$1/$run"
      mkdir -p "$homes/$1/$run"
      times >"$homes/children.before"
      before=$(processor_ticks "$ids")
      start=$(date +%s%N)
      env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME HOME="$homes/$1/$run" \
        taskset -c "$2" "$program" "--benchmark_filter=^($3)([/<]|\$)" --benchmark_repetitions=1 \
        --benchmark_min_time=0.2 --benchmark_enable_random_interleaving=true \
        --benchmark_out="$out/$1.run$run.json" --benchmark_out_format=json \
        "${pass[@]}" </dev/null >/dev/null 2>"$out/$1.log" ||
        { cat "$out/$1.log" >&2; exit 1; }
      end=$(date +%s%N)
      after=$(processor_ticks "$ids")
      times >"$homes/children.after"
      figures=$(echo "$run $(((end - start) / 1000000)) $(children_ms "$homes/children.before" "$homes/children.after") $before $after" |
        awk -v ms="$tick_ms" '{ print $1, $2, $3, ($6 - $4) * ms - $3, ($7 - $5) * ms }')
      # Quiet enough, or the last attempt: kept.
      if awk '{ exit !($4 * 20 > $2 || $5 * 20 > $2) }' <<<"$figures" && [ "$attempt" -lt "$attempts" ]; then
        echo "bench: $1 run $run shared its processors ($figures); measured again" >&2
        continue
      fi
      echo "$figures $attempt" >>"$out/$1.shared"
      break
    done
    rm -rf "${homes:?}/$1/$run"
  done
}

# Which process runs what: each file of Bench/ its own benchmarks (as its BENCHMARK lines name them,
# and as the CTest smoke run selects them), narrowed by the filter; stock Lua is built as C in a
# program of its own (its names clash with the engine's Lua). A benchmark registered while the
# program starts (a name built at run time, which no BENCHMARK line shows) runs with the file whose
# benchmarks share its <Thing>, so that a pair's two sides are measured in the same runs; the rest run
# together in one more family, pinned like the single-threaded files. One line a family: its name,
# its program, whether it is threaded, its names joined by "|".
families=$(build/"$preset"/bench_engine --benchmark_list_tests | python3 -c '
import glob, re, sys
pick = lambda name: not sys.argv[1] or re.search(sys.argv[1], name)
thing = lambda name: (re.match(r"BM_(.+)_[A-Za-z0-9]+$", name) or re.match(r"BM_(.+)<\w+>$", name) or
                      re.match(r"(.*)", name)).group(1)
started = []
for line in sys.stdin:
    base = re.split(r"[/<]", line.strip())[0]
    if base and base not in started:
        started.append(base)
files = []
for source in sorted(glob.glob("Bench/*.cpp")) + sorted(glob.glob("Bench/stock_lua/*.cpp")):
    text = open(source).read()
    names = []
    for line in text.splitlines():
        m = re.match(r"BENCHMARK(?:_TEMPLATE)?\((BM_[A-Za-z0-9_]+)", line)
        if m and m.group(1) not in names:
            names.append(m.group(1))
    stock = source.startswith("Bench/stock_lua/")
    family = ("stock_lua_" if stock else "") + source.rsplit("/", 1)[1][:-len(".cpp")]
    threaded = any(line.startswith("// bench: threaded") for line in text.splitlines())
    files.append([family, "bench_stock_lua" if stock else "bench_engine", threaded, names])
claimed = {n for f in files if f[1] == "bench_engine" for n in f[3]}
rest = []
for base in started:
    if base in claimed:
        continue
    owner = next((f for f in files if f[1] == "bench_engine" and any(thing(n) == thing(base) for n in f[3])), None)
    (owner[3] if owner else rest).append(base)
files.append(["registered_at_start", "bench_engine", False, rest])
for family, program, threaded, names in files:
    names = [n for n in names if pick(n)]
    if names:
        print("%s %s %d %s" % (family, program, threaded, "|".join(names)))
' "$filter")
while read -r family program threaded names; do
  [ -n "$family" ] || continue
  program=build/"$preset"/$program
  if [ "$threaded" = 1 ]; then on="$cpus"; else on="$first_cpu"; fi
  run_family "$family" "$on" "$names"
done <<<"$families"

python3 - "$out" "$filter" "$attempts" <<'PY'
import glob, json, re, sys

# name -> run -> real time in ns (a benchmark that stopped with an error in a run has no time there)
times = {}
for path in sorted(glob.glob(sys.argv[1] + "/*.run*.json")):
    run = path.rsplit(".run", 1)[1][:-len(".json")]
    try:
        with open(path) as f:
            data = json.load(f)
    except ValueError:  # a program whose benchmarks were all filtered out writes nothing
        continue
    family = path.rsplit("/", 1)[1].rsplit(".run", 1)[0]
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "iteration" and not b.get("error_occurred"):
            ns = b["real_time"] * scale[b.get("time_unit", "ns")]
            # Runs are numbered per family: a pair's two sides always come from one file.
            times.setdefault(b["run_name"], {})[(family, run)] = ns

def median(values):
    ordered = sorted(values)
    n = len(ordered)
    return ordered[n // 2] if n % 2 else (ordered[n // 2 - 1] + ordered[n // 2]) / 2

def paired(a, b):
    # The ratios a / b of the runs that measured both sides.
    return [a[run] / b[run] for run in a if run in b and b[run] > 0]

def split(name):
    # BM_<Thing>_<Variant>[/args...] -> (Thing + args, Variant); the time a benchmark measures by
    # (".../real_time") is no argument.
    name = re.sub(r"/(real_time|process_time|manual_time)$", "", name)
    base, _, args = name.partition("/")
    # A templated benchmark BM_<Thing><EngineType> / BM_<Thing><OtherType> pairs the same way.
    m = re.match(r"BM_(.+)_([A-Za-z0-9]+)$", base) or re.match(r"BM_(.+)<(\w+)>$", base)
    if not m:
        return None
    variant = "Engine" if m.group(2).startswith("Engine") else m.group(2)
    return (m.group(1) + ("/" + args if args else ""), variant)

# thing -> variant -> run -> time.
groups = {}
for name, by_run in times.items():
    key = split(name)
    if key:
        groups.setdefault(key[0], {})[key[1]] = by_run
# An alternative measured without arguments stands beside each argument of the engine's.
for thing in list(groups):
    base, _, args = thing.partition("/")
    if args and base in groups:
        for alt, by_run in groups[base].items():
            if alt != "Engine":
                groups[thing].setdefault(alt, by_run)
paired_bases = {t for t in groups if "/" not in t and "Engine" not in groups[t]
                and any(k.partition("/")[0] == t and "Engine" in groups[k] for k in groups)}
for t in paired_bases:
    del groups[t]

def fmt(ns):
    for unit, div in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= div:
            return "%.3g %s" % (ns / div, unit)
    return "%.3g ns" % ns

# The goals the sources name: (thing, alternative) -> (ratio or None, floor, where written).
goals = {}
malformed = []
goal_line = re.compile(r"^\s*//\s*bench goal:\s*(\S+)\s+(\S+)\s*(?:<=\s*([0-9]*\.?[0-9]+)\s*)?(\(floor\))?\s*$")
for path in sorted(glob.glob("Bench/*.cpp") + glob.glob("Bench/stock_lua/*.cpp")):
    with open(path) as f:
        for number, text in enumerate(f, 1):
            if not re.match(r"^\s*//\s*bench goal:", text):
                continue
            where = "%s:%d" % (path, number)
            m = goal_line.match(text)
            if not m or (m.group(3) is None and m.group(4) is None):
                malformed.append("%s: %s" % (where, text.strip()))
                continue
            goals[(m.group(1), m.group(2))] = (float(m.group(3)) if m.group(3) else None, m.group(4) is not None, where)

def goal_of(thing, alt):
    # A goal written with the arguments wins over one for every argument.
    return goals.get((thing, alt)) or goals.get((thing.partition("/")[0], alt))

rows = []
unpaired = []
used = set()
for thing in sorted(groups):
    variants = groups[thing]
    engine = variants.get("Engine")
    others = {k: v for k, v in variants.items() if k != "Engine"}
    if engine is None or not others:
        unpaired.extend("BM_%s_%s" % (thing.split("/")[0], k) + ("/" + thing.partition("/")[2] if "/" in thing else "")
                        for k in variants)
        continue
    for alt, alt_runs in sorted(others.items()):
        ratios = paired(engine, alt_runs)
        if not ratios:  # the two sides never ran in one run
            unpaired.append("BM_%s_%s" % (thing.split("/")[0], alt) + ("/" + thing.partition("/")[2] if "/" in thing else ""))
            continue
        ratio = median(ratios)
        goal = goal_of(thing, alt)
        shown_alt, goal_text, met = alt, "", ""
        if goal:
            used.add((thing, alt) if (thing, alt) in goals else (thing.partition("/")[0], alt))
            if goal[1]:
                shown_alt = alt + " (floor)"
            if goal[0] is not None:
                goal_text = "<= %g" % goal[0]
                # Against the ratio as printed, so that the table never contradicts itself.
                met = "met" if float("%.2f" % ratio) <= goal[0] else "NOT met"
        rows.append((thing, fmt(median(engine.values())), shown_alt, fmt(median(alt_runs.values())), "%.2f" % ratio,
                     goal_text, met, "%.2f-%.2f" % (min(ratios), max(ratios)), str(len(ratios))))
unpaired += [n for n in times if not split(n)]

head = ("benchmark", "engine", "alternative", "alternative time", "ratio", "goal", "met", "runs' ratios", "runs")
widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(len(head))]
line = lambda r: "  ".join(str(c).ljust(w) for c, w in zip(r, widths))
print(line(head))
print(line(["-" * w for w in widths]))
for r in rows:
    print(line(r))
# Growth: an engine benchmark measured at several values of one numeric argument (sizes, mostly),
# each against the one before it: time ratio (the median of the runs' ratios) beside argument ratio
# (equal means linear growth).
growth = []
by_base = {}
for name, by_run in times.items():
    key = split(name)
    if not key or key[1] != "Engine":
        continue
    base, _, args = key[0].partition("/")
    if args.isdigit():
        by_base.setdefault(base, []).append((int(args), by_run))
for base in sorted(by_base):
    sizes = sorted(by_base[base], key=lambda size: size[0])
    if len(sizes) > 1:
        shown = {"BM_%s_Engine/%d" % (base, size) for size, _ in sizes}
        unpaired = [n for n in unpaired if re.sub(r"/(real_time|process_time|manual_time)$", "", n) not in shown]
    # Beside it, the growth of each alternative the goals call a floor, measured at both sizes.
    floors = sorted({alt for (thing, alt), (_, floor, _) in goals.items() if floor and thing.partition("/")[0] == base})
    for (a, ta), (b, tb) in zip(sizes, sizes[1:]):
        steps = paired(tb, ta)
        smaller, larger = fmt(median(ta.values())), fmt(median(tb.values()))
        # A size that measured no time in any run both did (a benchmark that stopped with an error)
        # has no growth, and an argument of 0 (a mode rather than a size) no argument ratio.
        if not steps or a <= 0:
            growth.append(("%s %d -> %d" % (base, a, b), smaller, larger, "%.2f" % median(steps) if steps else "n/a",
                           "%.2f" % (b / a) if a > 0 else "n/a", "", "", ""))
            continue
        step = median(steps)
        shown = []
        for alt in floors:
            fa, fb = groups.get("%s/%d" % (base, a), {}).get(alt), groups.get("%s/%d" % (base, b), {}).get(alt)
            floor_steps = paired(fb, fa) if fa and fb else []
            if floor_steps:
                shown.append("%s %.2f" % (alt, median(floor_steps)))
        # "<Thing>/<size> growth" names the step to that size alone.
        named = "%s/%d" % (base, b) if ("%s/%d" % (base, b), "growth") in goals else base
        goal = goals.get((named, "growth"))
        goal_text, met = "", ""
        if goal and goal[0] is not None:
            used.add((named, "growth"))
            goal_text = "<= %g" % goal[0]
            met = "met" if float("%.2f" % step) <= goal[0] else "NOT met"
        growth.append(("%s %d -> %d" % (base, a, b), smaller, larger, "%.2f" % step, "%.2f" % (b / a),
                       ", ".join(shown), goal_text, met))
if growth:
    head = ("growth", "smaller", "larger", "time ratio", "argument ratio", "floor's time ratio", "goal", "met")
    widths = [max(len(str(r[i])) for r in growth + [head]) for i in range(len(head))]
    print()
    print(line(head))
    print(line(["-" * w for w in widths]))
    for r in growth:
        print(line(r))
# Runs whose processors did other work (or had time stolen) for more than a twentieth of the run:
# their ratios may say more about the machine than about the two sides.
shared = []
measured_again = 0
for path in sorted(glob.glob(sys.argv[1] + "/*.shared")):
    family = path.rsplit("/", 1)[1][:-len(".shared")]
    with open(path) as f:
        for entry in f:
            run, wall, own, other, stolen, attempt = (float(v) for v in entry.split())
            measured_again += attempt > 1
            if wall > 0 and max(other, stolen) > wall / 20:
                shared.append("%s run %d: other work %.0f%%, stolen %.0f%% of its %.1f s" %
                              (family, run, 100 * other / wall, 100 * stolen / wall, wall / 1000))
print("\nruns measured again because their processors did other work or had time stolen: %d" % measured_again)
print("runs kept that still did (more than 5%% of the run, after %d attempts): %s" %
      (int(sys.argv[3]), "none" if not shared else "%d" % len(shared)))
for entry in shared:
    print("  " + entry)
if unpaired:
    print("\nnot paired (name them BM_<Thing>_Engine / BM_<Thing>_<Alternative>): " + ", ".join(sorted(unpaired)))
# Goals of benchmarks this run picked (all of them without a filter) that no row of the table took.
picked = lambda name: not sys.argv[2] or re.search(sys.argv[2], name)
lost = ["%s: %s %s" % (where, thing, alt) for (thing, alt), (_, _, where) in sorted(goals.items(), key=lambda g: g[1][2])
        if (thing, alt) not in used and (picked("BM_%s_Engine" % thing.partition("/")[0]) or
                                          picked("BM_%s_%s" % (thing.partition("/")[0], alt)))]
if lost:
    print("\ngoals that name no pair of the table (renamed or removed benchmarks?):")
    for entry in lost:
        print("  " + entry)
if malformed:
    print("\ngoal lines not understood (// bench goal: <Thing> <Alternative> <= <ratio> [(floor)]):")
    for entry in malformed:
        print("  " + entry)
PY

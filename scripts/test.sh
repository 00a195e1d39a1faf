#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test once:
#  - the foundation's test cases (core to the script host, which every game file and script passes
#    through) under AddressSanitizer and UndefinedBehaviorSanitizer, compiled by clang (a third of
#    g++'s time over those instrumented units);
#  - the test cases of the layers above it, and every benchmark once for a moment so that none rots
#    (scripts/bench.sh measures them optimised), in a debug build with the engine's assertions on:
#    the engine compiled by g++, the test and benchmark sources by clang (unoptimised, a little over
#    half of g++'s time; the sources-alone check below still compiles each of them with g++);
#  - the foundation's threaded test cases (CTest label "threaded") again under ThreadSanitizer, which
#    compiles only the test files that define them.
# The sanitizer builds stop at the foundation so that their cost grows with it, not with the whole
# engine; the threads of the layers above run on the foundation's jobs, queues and locks. The CI
# builds compile 32 or 64 sources in one unit. Their optimisation levels are the cheapest whose
# tests still run briskly: the debug and ThreadSanitizer builds compile the engine with -Og (a fifth
# less compile time than -O1, tests a few per cent slower); the address sanitizer build compiles it
# unoptimised (-O1 took three times as long to compile there, for tests a third faster).
# After the two builds, every source they compile in unity units whose unit changed since the last
# recorded check is compiled alone as well, as a plain build without unity units compiles it (a
# source that uses what only another file of its unit declares fails there):
# scripts/sources-alone.py, for syntax only and through ccache. A run that passes in a checkout
# without changes records its commit in cmake/SourcesAloneChecked.txt (commit that file). With
# --alone, every source is compiled alone, whatever the record says: about seventeen minutes more on
# two processors with an empty cache, seconds with a warm one.
# Before anything is built, every C++ source is checked against .clang-format.
# Each test case is a CTest test of its own, run in a random order with a time limit. ccache keeps
# a second run, or a fresh clone on the same machine, quick.
set -euo pipefail
cd "$(dirname "$0")/.."

every=()
for argument in "$@"; do
  case "$argument" in
    --alone) every=(--every) ;;
    *)
      echo "usage: scripts/test.sh [--alone]" >&2
      exit 2
      ;;
  esac
done

scripts/setup.sh
# Every C++ source must match .clang-format (a few seconds; scripts/check-format.sh --fix mends it).
scripts/check-format.sh

# The build passes this to ccache too; exported so that any compile run from here shares the cache.
export CCACHE_BASEDIR="$PWD"
# Results do not depend on the folder the clone sits in (the CI presets compile relocatable paths).
export CCACHE_NOHASHDIR=1
jobs=$(nproc 2>/dev/null || echo 2)

# Each step's time goes to the log, to watch the run's budget (20 minutes on two processors from a
# fresh clone with an empty compiler cache).
step() {
  local started=$SECONDS status=0
  "$@" || status=$?
  echo "test.sh: $* took $((SECONDS - started)) s" >&2
  return "$status"
}
presets=(ci-sanitize ci ci-tsan)
for preset in "${presets[@]}"; do
  cmake --preset "$preset" >/dev/null
done
# A test run leaves processors idle while its cases wait (on child processes, the software GPU's
# threads, time limits), so the next preset's build runs beside it at the lowest priority, taking
# only what the cases leave. Its output goes to build/<preset>-build.log, shown if it fails.
build_beside_tests() {
  local started=$SECONDS
  if nice -n 19 cmake --build --preset "$1" -j "$jobs" >"build/$1-build.log" 2>&1; then
    echo "test.sh: cmake --build --preset $1 -j $jobs took $((SECONDS - started)) s (beside tests)" >&2
  else
    cat "build/$1-build.log" >&2
    return 1
  fi
}
step cmake --build --preset ci-sanitize -j "$jobs"
for i in 0 1 2; do
  preset=${presets[i]}
  # The ThreadSanitizer build compiles a part of the first build's test sources with its flags.
  if [ "$preset" != ci-tsan ]; then
    step python3 scripts/sources-alone.py check "build/$preset" -j "$jobs" "${every[@]}"
  fi
  builder=""
  if [ "$i" -lt 2 ]; then
    build_beside_tests "${presets[i + 1]}" &
    builder=$!
  fi
  if ! step ctest --preset "$preset" -j "$jobs"; then
    # Let the build beside it end rather than leave it running on its own.
    if [ -n "$builder" ]; then wait "$builder" || true; fi
    exit 1
  fi
  if [ -n "$builder" ]; then wait "$builder"; fi
done
python3 scripts/sources-alone.py record build/ci-sanitize build/ci
echo "test.sh: passed in $SECONDS s" >&2

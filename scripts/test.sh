#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#  - the optimised build (no debug information) compiles the engine and every benchmark and runs
#    each benchmark for a moment, so that none rots;
#  - every test case runs under AddressSanitizer and UndefinedBehaviorSanitizer;
#  - the threaded test cases (CTest label "threaded") run again under ThreadSanitizer.
# Each test case is a CTest test of its own, run in a random order with a time limit. ccache keeps
# a second run, or a fresh clone on the same machine, quick.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

# The build passes this to ccache too; exported so that any compile run from here shares the cache.
export CCACHE_BASEDIR="$PWD"
# Results do not depend on the folder the clone sits in (the CI presets compile relocatable paths).
export CCACHE_NOHASHDIR=1
jobs=$(nproc 2>/dev/null || echo 2)

for preset in ci ci-sanitize ci-tsan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: all of them in the optimised build,
# the core libraries' tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)

cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs" --target core_tests
ctest --preset debug -j "$jobs"

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: all of them in the optimised build,
# the core libraries' tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# threaded ones under ThreadSanitizer.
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

# The threaded core services, and the streams whose reads, copies and closes run as jobs, once more
# under ThreadSanitizer.
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target test_core test_streams test_metastream
TSAN_OPTIONS="halt_on_error=1" build/tsan/test_core \
  --gtest_filter='JobScheduler*:ThreadPool*:CallbackQueue*:QueuedAction*:Thread*:EventPool*:Sync*:ObjectPool*:AsyncHeap*:CoreRuntime*:EventLogger*:Console*:MessageRegistry*'
TSAN_OPTIONS="halt_on_error=1" build/tsan/test_streams
TSAN_OPTIONS="halt_on_error=1" build/tsan/test_metastream

#!/usr/bin/env bash
# Plays the sample game headless and unattended on the Vulkan device: installs what is missing, builds the engine and
# MakeE2EData, then plays its whole road (the scenes, a chore, a dialog with a choice and a spoken
# line, a save and its load; the game quits once the loaded game is in) with a fixed 1/30 s step, at
# most until the frame limit, through scripts/play-sample.sh: it prints the trace the game's
# scripts left and where the preferences went, under a HOME of its own in build/default/play, and
# ends with the engine's exit code (0 once the game quit; 2 when the frame limit stopped it first).
# With --window the road plays in real time in a real window on the Vulkan device (and the machine's
# default sound output), for FRAMES / 30 seconds at most, for a user who wants to watch it.
#   scripts/play.sh [--window] [FRAMES]   (default 300: ten seconds of game time; the road takes under five)
set -uo pipefail
cd "$(dirname "$0")/.."

window=()
if [ "${1:-}" = --window ]; then
  window=(--window)
  shift
fi
frames=${1:-300}
scripts/setup.sh || exit 1

export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
cmake --preset default >/dev/null || exit 1
cmake --build --preset default -j "$(nproc 2>/dev/null || echo 2)" --target engine MakeE2EData >/dev/null || exit 1

exec scripts/play-sample.sh build/default "$frames" "${window[@]}"

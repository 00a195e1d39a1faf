#!/usr/bin/env bash
# Plays the sample game headless and unattended: installs what is missing, builds the engine and
# MakeE2EData, writes the sample game folder, plays its whole road (the scenes, a chore, a dialog
# with a choice and a spoken line, a save and its load; the game quits once the loaded game is in)
# with a fixed 1/30 s step, at most until the frame limit, then prints the trace the game's scripts
# left (out.txt: the project and boot scripts of each engine life; e2e.txt: each step's lines), the
# engine's exit code and where the user preferences live.
#   scripts/play.sh [FRAMES]      (default 300: ten seconds of game time; the road takes under five)
set -uo pipefail
cd "$(dirname "$0")/.."

frames=${1:-300}
scripts/setup.sh || exit 1

export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
cmake --preset default >/dev/null || exit 1
cmake --build --preset default -j "$(nproc 2>/dev/null || echo 2)" --target engine MakeE2EData >/dev/null || exit 1

# Folders of set descriptions are named in lower case, so the game goes to a lower-case path.
game="/tmp/gameengine-play-$(id -u)/game"
rm -rf "$game"
build/default/MakeE2EData "$game" >/dev/null || exit 1
# The boot script plays the road when asked, as the executable's road case asks it.
echo 'E2ERoadStep()' >>"$game/_boot.lua"

started="$game.started"
touch "$started"
build/default/engine --data "$game" --fixed-step 0.0333333 --frame-limit "$frames" --watchdog 30
code=$?

for trace in out.txt e2e.txt; do
  echo "--- $trace"
  cat "$game/$trace" 2>/dev/null || echo "(none)"
done
echo "--- exit code: $code (0 quit, 1 fatal start-up error, 2 limit reached, 3 watchdog)"
# The user location (under the documents folder) holds the preferences the engine saves at shutdown.
docs=$(xdg-user-dir DOCUMENTS 2>/dev/null || true)
[ -n "$docs" ] && [ "$docs" != "${HOME:-}" ] || docs="${HOME:-/tmp}/Documents"
prefs=$(find "$docs/Varnholt Games" -name prefs.prop -newer "$started" 2>/dev/null | head -n 1)
echo "--- preferences: ${prefs:-(none written under $docs/Varnholt Games)}"
rm -f "$started"
# A run that ends at its frame limit is a success for this script.
[ "$code" -eq 0 ] || [ "$code" -eq 2 ]

#!/usr/bin/env bash
# Plays the sample game's whole road with the programs of a build folder (scripts/play.sh builds
# them and calls this): writes the sample game, plays it headless and unattended with a fixed 1/30 s
# step for at most FRAMES frames, prints the trace the game's scripts left (out.txt: the project and
# boot scripts of each engine life; e2e.txt: each step's lines), where the preferences went and the
# engine's exit code, and ends with that code: a run that stopped at its frame limit (2) is no success.
# The run's HOME, lock file and game folder are made afresh in BUILD_DIR/play and left there for a
# look afterwards; the user's own documents and settings are never touched. The road draws on the
# Vulkan device (Mesa's software driver where the machine has no GPU); what it showed at its 60th
# present is left in BUILD_DIR/play/frame_60.png and what it played in BUILD_DIR/play/road.wav (WAVE,
# 32-bit float). With --window the road plays in real time in a real window, with its sound on the
# machine's default output, for at most FRAMES / 30 seconds.
#   scripts/play-sample.sh BUILD_DIR FRAMES [--window]
set -uo pipefail
usage="usage: scripts/play-sample.sh BUILD_DIR FRAMES [--window]"
[ $# -eq 2 ] || { [ $# -eq 3 ] && [ "$3" = --window ]; } || { echo "$usage" >&2; exit 1; }
[[ $2 =~ ^[0-9]+$ ]] || { echo "$usage" >&2; exit 1; }
build=$(cd "$1" && pwd) || exit 1
frames=$2
# Headless: a fixed 1/30 s step for at most FRAMES frames. In a window: the engine's clock follows
# real time, and the run ends after as much time as FRAMES steps would take.
play="$build/play"
run=(--fixed-step 0.0333333 --frame-limit "$frames")
if [ $# -eq 3 ]; then
  run=(--window --time-limit "$(awk -v f="$frames" 'BEGIN { print f / 30 }')")
fi
run+=(--device vulkan --frame-dump "60:$play/frame_60.png" --sound-capture "$play/road.wav")

rm -rf "$play"
mkdir -p "$play/home" || exit 1
game="$play/game"
"$build/MakeE2EData" "$game" >/dev/null || exit 1
# The boot script plays the road when asked, as the executable's road case asks it.
echo 'E2ERoadStep()' >>"$game/_boot.lua"

# The engine finds the user's folders (documents, configuration) from HOME and the XDG settings:
# HOME is the play folder's, and no XDG setting points elsewhere.
export HOME="$play/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
# The traces on stderr tell that the road's texture streamed to the device and how many frames
# the render thread presented.
"$build/engine" --data "$game" --lock-file "$play/engine.lock" "${run[@]}" --watchdog 30 --trace Texture,Render
code=$?

for trace in out.txt e2e.txt; do
  echo "--- $trace"
  cat "$game/$trace" 2>/dev/null || echo "(none)"
done
prefs=$(find "$HOME" -name prefs.prop 2>/dev/null | head -n 1)
echo "--- preferences: ${prefs:-(none written under $HOME)}"
for shown in "frame dump (present 60):$play/frame_60.png" "sound capture:$play/road.wav"; do
  file=${shown#*:}
  [ -f "$file" ] || file="(none: the run ended first)"
  echo "--- ${shown%%:*}: $file"
done
echo "--- exit code: $code (0 quit, 1 fatal start-up error, 2 frame or time limit reached, 3 watchdog)"
exit "$code"

# "Volume Master" scales everything heard: the master bus is the parent of every bus. The road with
# its sound captured twice, the second time with "Volume Master" 0.5 set at boot: each of its tones
# (the scene's ambience, music and 3D sound at 220, 660 and 880 Hz, ANA's voice at 440 Hz) has half
# the level of the first run's.
measure=$(dirname "$engine")/SoundCaptureMeasure
[ -x "$measure" ] || fail "no SoundCaptureMeasure beside the engine"
play_frames=$(sed -n 's/^frames=\${1:-\([0-9]*\)}$/\1/p' "$(dirname "$0")/../../scripts/play.sh")
cp "$game/_boot.lua" "$work/boot.lua"
road_capture() { # capture file, "Volume Master" or nothing
  cp "$work/boot.lua" "$game/_boot.lua"
  [ -n "${2:-}" ] && echo "PropertyCreate(GetPreferences(), \"Volume Master\", \"float\", $2)" >>"$game/_boot.lua"
  echo 'E2ERoadStep()' >>"$game/_boot.lua"
  rm -f "$game/e2e.txt" "$game/out.txt"
  rm -rf "${HOME:?}"/*
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit "$play_frames" --sound-capture "$1" \
    2>"$work/stderr"
  rc=$?
  [ $rc -eq 0 ] || fail "the road with its sound captured quits with 0, got $rc: $(cat "$work/stderr")"
  ! grep -q "warning \[\|error \[" "$work/stderr" || fail "the road logged: $(cat "$work/stderr")"
}
road_capture "$work/full.wav"
road_capture "$work/half.wav" 0.5
for hz in 220 440 660 880; do
  full=$("$measure" "$work/full.wav" --tone $hz) || fail "the capture cannot be measured"
  half=$("$measure" "$work/half.wav" --tone $hz) || fail "the capture cannot be measured"
  read -r _ _ _ _ _ _ _ _ _ full_level <<<"$full"
  read -r _ _ _ _ _ _ _ _ _ half_level <<<"$half"
  [ -n "$full_level" ] || fail "$hz Hz is not heard at full volume: $full"
  [ -n "$half_level" ] || fail "$hz Hz is not heard at \"Volume Master\" 0.5: $half"
  awk -v f="$full_level" -v h="$half_level" 'BEGIN { exit h >= 0.47 * f && h <= 0.53 * f ? 0 : 1 }' ||
    fail "at \"Volume Master\" 0.5, $hz Hz is not at half its level ($full; then $half)"
done

# The sample's sounds stay under full scale: the road with its sound captured, where the scene's
# ambience, music and 3D sound play all through and ANA's voice joins them for half a second, never
# reaches a magnitude of 1 (where a 16-bit device clips), with room to spare.
measure=$(dirname "$engine")/SoundCaptureMeasure
[ -x "$measure" ] || fail "no SoundCaptureMeasure beside the engine"
play_frames=$(sed -n 's/^frames=\${1:-\([0-9]*\)}$/\1/p' "$(dirname "$0")/../../scripts/play.sh")
echo 'E2ERoadStep()' >>"$game/_boot.lua"
capture=$work/capture.wav
"$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit "$play_frames" --sound-capture "$capture" \
  2>"$work/stderr"
rc=$?
[ $rc -eq 0 ] || fail "the road with its sound captured quits with 0, got $rc: $(cat "$work/stderr")"
"$measure" "$capture" --tone 440 | grep -q '^tone 440 first ' || fail "the voice is not in the capture"
measured=$("$measure" "$capture") || fail "the capture cannot be measured"
peak=$(sed -n 's/.* peak \([0-9.]*\)$/\1/p' <<<"$measured")
awk -v p="$peak" 'BEGIN { exit p != "" && p > 0.5 && p <= 0.9 ? 0 : 1 }' ||
  fail "the road's sound is not under full scale with room to spare: $measured"

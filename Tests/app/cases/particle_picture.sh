# The scene's emitter E2EEmitter sends red sprites of the cursor's image up to the kill plane
# E2EKillPlane, on the road frame's camera and background (add_road_frame_boot) with the particle
# step. A first run on the recording device answering as the Vulkan device: 60 frames after the
# scenes are in, fewer particles live than were spawned (the plane kills them on the way, long
# before their life ends), the spawn counter reads 0 the second time, and every frame from the
# emitter's start on draws its particles once, in E2ECam's view (the one view that sees them; the
# render-texture view of E2ENavCam is off). Then on the Vulkan device, with the emitter and without it
# (AgentDestroy as the scenes are in), presents P (a third of a second after the emitter starts),
# P + 15 and P + 90 are dumped: at P and P + 15 the particles differ from the control between the
# emitter's row and the plane's (a sprite either way), mostly pure red, their top risen by P + 15; at
# P + 90 none reaches above the plane. The recording run logs the calls the Vulkan run makes.
export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json LP_NUM_THREADS=2
check="$(dirname "$0")/road_frame_check.py"
cp "$game/_boot.lua" "$work/boot.lua"
add_particle_boot() {
  cp "$work/boot.lua" "$game/_boot.lua"
  add_road_frame_boot
  echo 'E2EParticleStep()' >>"$game/_boot.lua"
  if [ "$1" = without ]; then
    cat >>"$game/_boot.lua" <<'LUA'
local particles = E2EAfterScenes
E2EAfterScenes = function()
  particles()
  AgentDestroy("E2EEmitter")
end
LUA
  fi
  rm -f "$game/e2e.txt" "$game/particles.txt"
}
add_particle_boot with
"$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 110 --device-lockstep --device-adapter vulkan \
  --device-log "$work/recording.log" --dump-frame-graph 30 2>"$work/stderr-recording"
rc=$?
[ $rc -eq 2 ] || fail "a frame limit ends with 2 on the recording device, got $rc: $(cat "$work/stderr-recording")"
! grep -q "warning \[\|error \[" "$work/stderr-recording" || fail "the recording run logged: $(cat "$work/stderr-recording")"
live=$(sed -n 's/^ParticleEmitterGetCount //p' "$game/e2e.txt")
spawned=$(sed -n 's/^ParticleEmitterGetAndResetSpawnCounter //p' "$game/e2e.txt" | tr '\n' ' ')
# 20 a second over 60 frames of 1/30 s: 40 spawned (a frame either way); the plane, 1.5 units up at
# a unit a second, leaves the last 1.5 s of them: 30.
read -r first second <<<"$spawned"
[ -n "$live" ] && [ -n "$first" ] && [ "$second" = 0 ] ||
  fail "the particle step wrote no counts, or the second read is not 0: $(cat "$game/e2e.txt")"
[ "$first" -ge 38 ] && [ "$first" -le 42 ] || fail "$first particles spawned in 60 frames, not 40 (within 2)"
[ "$live" -ge 28 ] && [ "$live" -le 32 ] && [ "$live" -lt "$first" ] ||
  fail "$live particles live of $first spawned, not 30 (within 2) below the plane"
grep -q '^view "E2ECam" kind=0 enabled=1 ' "$game/frame_graph_30.txt" &&
  grep -q '^view ""E2ENavCam" RenderTexture View" kind=0 enabled=0 ' "$game/frame_graph_30.txt" ||
  fail "frame 30's views are not E2ECam's on and E2ENavCam's off: $(grep '^view' "$game/frame_graph_30.txt")"
start=$(sed -n 's/^start frame //p' "$game/particles.txt")
emitter=$(sed -n 's/^E2EEmitter //p' "$game/particles.txt")
plane=$(sed -n 's/^E2EKillPlane //p' "$game/particles.txt")
sprite=$(sed -n 's/^sprite //p' "$game/particles.txt")
[ -n "$start" ] && [ -n "$emitter" ] && [ -n "$plane" ] && [ -n "$sprite" ] ||
  fail "the particle step noted nothing: $(cat "$game/particles.txt")"
# Each frame's particle draws: the draws from a vertex buffer of the sprites' 60-byte vertices.
verdict=$(awk -v start="$start" '
  function flush() { if (frame != "" && frame >= start && draws != 1) { print "frame " frame " draws the particles " draws " times"; bad = 1 } }
  /^frame / { flush(); frame = $2; draws = 0; bound = 0; next }
  /^IASetVertexBuffers 0 1 #[0-9]+ [0-9]+$/ { bound = $5; next }
  /^DrawIndexed / { if (bound == 60) draws++ }
  END { flush(); if (frame < start + 90) { print "the log ends at frame " frame; bad = 1 } exit bad }' "$work/recording.log") ||
  fail "the recorded frames: $verdict"
present=$((start + 10))
for emitted in with without; do
  add_particle_boot $emitted
  logged=()
  [ $emitted = with ] && logged=(--device-log "$work/vulkan.log")
  dumps=()
  for offset in 0 15 90; do dumps+=(--frame-dump "$((present + offset)):$work/$emitted-$offset.png"); done
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 110 --device vulkan --device-lockstep \
    "${logged[@]}" "${dumps[@]}" 2>"$work/stderr-$emitted"
  rc=$?
  [ $rc -eq 2 ] || fail "a frame limit ends with 2 on the Vulkan device ($emitted the emitter), got $rc: $(cat "$work/stderr-$emitted")"
  ! grep -q "warning \[\|error \[" "$work/stderr-$emitted" || fail "the Vulkan run $emitted the emitter logged: $(cat "$work/stderr-$emitted")"
  for offset in 0 15 90; do
    [ -f "$work/$emitted-$offset.png" ] || fail "no present $((present + offset)) dumped $emitted the emitter"
  done
done
diff "$work/recording.log" "$work/vulkan.log" >"$work/diff" || fail "the devices' logs differ: $(head -20 "$work/diff")"
places=("EMITTER=$emitter" "PLANE=$plane" "SPRITE=$sprite")
tops=()
for offset in 0 15; do
  top=$(python3 "$check" particles "$work/with-$offset.png" "$work/without-$offset.png" "${places[@]}") ||
    fail "present $((present + offset)): $top (emitter $emitter, plane $plane, sprite $sprite)"
  tops+=("$top")
done
[ $((tops[0] - tops[1])) -ge 10 ] || fail "the particles' top rose from row ${tops[0]} to ${tops[1]}, less than 10 pixels"
verdict=$(python3 "$check" particles "$work/with-90.png" "$work/without-90.png" "${places[@]}" BELOW) ||
  fail "present $((present + 90)): $verdict (emitter $emitter, plane $plane, sprite $sprite)"
# The check sees what it looks for: two equal pictures fail it.
python3 "$check" particles "$work/without-0.png" "$work/without-0.png" "${places[@]}" >/dev/null &&
  fail "the particle check passes two equal pictures"
cp "$work/boot.lua" "$game/_boot.lua"

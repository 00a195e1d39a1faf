# The save indicator on the road: the boot script's save overlay step names "e2e_save.overlay" (a
# background and the text "Saving" in "default.font", written by MakeE2EData with the overlay's
# writer) in "Save Overlay", and this case saves 20 frames after the road's scene is up. The save
# shows the overlay without fade (so its background, which only an overlay owning the screen fade
# draws, stays off) and hides it when the bundle is written; its shortest display time (0.4 s) keeps
# it up for some frames after. The render thread's "Overlay Pass" draws its six glyphs in one draw
# call of 36 indices over the shared quad indices, from a buffer of 16-byte vertices (position and
# texture coordinates), on the recording device and on the Vulkan device (Mesa's software driver)
# alike, both in lockstep, where the overlays are timed by the frames' own steps: none before the
# save, then one in every frame until the display time has run out, then none to the end of the
# life, in the same frames on both devices and from run to run (each device runs twice). After the
# load the boot script finds the overlay no longer showing: its entry went idle again. The logs of
# the two devices are the same byte for byte, the overlay's frames included: the render thread's
# pass takes its buffers from pools of its own, so which buffers the frames built meanwhile get, and
# what they hold, does not depend on which thread came first.
export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json LP_NUM_THREADS=2
add_road_frame_boot
cat >>"$game/_boot.lua" <<'LUA'
E2ESaveOverlayStep()
local roadFrame = E2EAfterScenes
E2EAfterScenes = function()
  roadFrame()
  ThreadStart(function()
    for _ = 1, 20 do WaitForNextFrame() end
    E2ESaveRun()
  end)
end
local saveRun = E2ESaveRun
E2ESaveRun = function()
  if loaded then record("save overlay showing", tostring(OverlayIsShowing("e2e_save.overlay"))) end
  saveRun()
end
LUA
for run in recording-1 vulkan-1 recording-2 vulkan-2; do
  device=${run%-*}
  rm -f "$game/e2e.txt" "$game/out.txt"
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 300 --device $device --device-lockstep \
    --device-adapter vulkan --device-log "$work/$run.log" 2>"$work/stderr-$run"
  rc=$?
  [ $rc -eq 0 ] || fail "the loaded game quits with 0 in the $run run, got $rc: $(cat "$work/stderr-$run")"
  ! grep -q "warning \[\|error \[" "$work/stderr-$run" || fail "the $run run logged: $(cat "$work/stderr-$run")"
  grep -qx 'SaveGame e2e.bundle' "$game/e2e.txt" || fail "the $run run did not save: $(cat "$game/e2e.txt")"
  grep -qx 'loaded e2e saved true' "$game/e2e.txt" || fail "the $run run did not load the save"
  grep -qx 'save overlay showing false' "$game/e2e.txt" ||
    fail "the save overlay was still showing after the load in the $run run: $(cat "$game/e2e.txt")"
  # The frames of the log holding the overlay's draw.
  # The shared quad indices are the index buffer the particles' draws (from 60-byte vertices) use;
  # the overlay's draw is the one of 36 of them from 16-byte vertices (ANA's cube draws 36 indices
  # of its own).
  awk '/^frame / { frame = $2; bound = 0; next }
    /^IASetVertexBuffers 0 1 #[0-9]+ [0-9]+$/ { bound = $5; next }
    /^IASetVertexBuffers |^IASetInputLayout / { bound = 0; next }
    /^IASetIndexBuffer / { indices = $2; next }
    /^DrawIndexed / { if (bound == 60) quads = indices; else if (bound == 16 && $0 == "DrawIndexed 36 0 0") seen[++n] = frame " " indices }
    END { for (i = 1; i <= n; ++i) { split(seen[i], f, " "); if (f[2] == quads) print f[1] } }' \
    "$work/$run.log" >"$work/overlay-$run"
  first=$(head -n 1 "$work/overlay-$run")
  [ -n "$first" ] || fail "the $run run never drew the save overlay's text"
  [ "$first" -gt 5 ] || fail "the $run run drew the save overlay's text from frame $first, too early for the save"
  [ "$(sort -n -u "$work/overlay-$run" | wc -l)" -eq "$(wc -l <"$work/overlay-$run")" ] ||
    fail "the $run run drew the overlay's text twice in a frame: $(tr '\n' ' ' <"$work/overlay-$run")"
  last=$(tail -n 1 "$work/overlay-$run")
  [ $((last - first + 1)) -eq "$(wc -l <"$work/overlay-$run")" ] && [ $((last - first)) -ge 3 ] ||
    fail "the $run run's overlay frames are not four or more in a row: $(tr '\n' ' ' <"$work/overlay-$run")"
  # The display time runs out well within the life: ten frames or more follow without the overlay.
  frames=$(grep -c '^frame ' "$work/$run.log")
  [ $((frames - last)) -ge 10 ] ||
    fail "the $run run drew the overlay up to frame $last of $frames: its display time did not run out"
  echo "$first" >"$work/first-$run"
done
# Both devices, in both runs, drew the overlay in the same frames: from the same frame on, and up to
# the same frame.
for run in vulkan-1 recording-2 vulkan-2; do
  diff "$work/overlay-recording-1" "$work/overlay-$run" >"$work/diff" ||
    fail "the recording-1 and $run runs drew the overlay in different frames: $(head -20 "$work/diff")"
done
# Five frames or more come before the overlay, and the logs are the same byte for byte.
first=$(cat "$work/first-recording-1")
sed "/^frame $first\$/,\$d" "$work/recording-1.log" >"$work/recording-before.log"
[ "$(grep -c '^frame ' "$work/recording-before.log")" -ge 5 ] || fail "fewer than five frames before the overlay"
for run in vulkan-1 recording-2 vulkan-2; do
  cmp -s "$work/recording-1.log" "$work/$run.log" || {
    diff "$work/recording-1.log" "$work/$run.log" >"$work/diff"
    fail "the recording-1 and $run logs differ: $(head -20 "$work/diff")"
  }
done

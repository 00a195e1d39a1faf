# The save indicator on the road: the boot script's save overlay step names "e2e_save.overlay" (a
# background and the text "Saving" in "default.font", written by MakeE2EData with the overlay's
# writer) in "Save Overlay", and this case saves 20 frames after the road's scene is up. The save
# shows the overlay without fade (so its background, which only an overlay owning the screen fade
# draws, stays off) and hides it when the bundle is written; its shortest display time keeps it up
# for the rest of that life. The render thread's "Overlay Pass" draws its six glyphs in one draw call
# of 36 indices over the shared quad indices, from a buffer of 16-byte vertices (position and texture
# coordinates), on the recording device and on the Vulkan device (Mesa's software driver) alike, both in
# lockstep: none before the save, then one in every frame to the end of the life, from the same
# frame on both devices. The two logs are the same byte for byte, the overlay's frames included:
# the render thread's pass takes its buffers from pools of its own, so which buffers the frames
# built meanwhile get, and what they hold, does not depend on which thread came first.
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
LUA
for device in recording vulkan; do
  rm -f "$game/e2e.txt" "$game/out.txt"
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 300 --device $device --device-lockstep \
    --device-adapter vulkan --device-log "$work/$device.log" 2>"$work/stderr-$device"
  rc=$?
  [ $rc -eq 0 ] || fail "the loaded game quits with 0 on the $device device, got $rc: $(cat "$work/stderr-$device")"
  ! grep -q "warning \[\|error \[" "$work/stderr-$device" || fail "the $device run logged: $(cat "$work/stderr-$device")"
  grep -qx 'SaveGame e2e.bundle' "$game/e2e.txt" || fail "the $device run did not save: $(cat "$game/e2e.txt")"
  grep -qx 'loaded e2e saved true' "$game/e2e.txt" || fail "the $device run did not load the save"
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
    "$work/$device.log" >"$work/overlay-$device"
  first=$(head -n 1 "$work/overlay-$device")
  [ -n "$first" ] || fail "the $device device never drew the save overlay's text"
  [ "$first" -gt 5 ] || fail "the $device device drew the save overlay's text from frame $first, too early for the save"
  [ "$(sort -n -u "$work/overlay-$device" | wc -l)" -eq "$(wc -l <"$work/overlay-$device")" ] ||
    fail "the $device device drew the overlay's text twice in a frame: $(tr '\n' ' ' <"$work/overlay-$device")"
  last=$(tail -n 1 "$work/overlay-$device")
  [ $((last - first + 1)) -eq "$(wc -l <"$work/overlay-$device")" ] && [ $((last - first)) -ge 9 ] ||
    fail "the $device device's overlay frames are not ten or more in a row: $(tr '\n' ' ' <"$work/overlay-$device")"
  [ "$last" -eq "$(grep -c '^frame ' "$work/$device.log")" ] ||
    fail "the $device device stopped drawing the overlay at frame $last, before the life ended"
  echo "$first" >"$work/first-$device"
done
# Both devices drew the overlay in the same frames.
diff "$work/overlay-recording" "$work/overlay-vulkan" >"$work/diff" ||
  fail "the devices drew the overlay in different frames: $(head -20 "$work/diff")"
# Five frames or more come before the overlay, and the two logs are the same byte for byte.
first=$(cat "$work/first-recording")
sed "/^frame $first\$/,\$d" "$work/recording.log" >"$work/recording-before.log"
[ "$(grep -c '^frame ' "$work/recording-before.log")" -ge 5 ] || fail "fewer than five frames before the overlay"
cmp -s "$work/recording.log" "$work/vulkan.log" || {
  diff "$work/recording.log" "$work/vulkan.log" >"$work/diff"
  fail "the devices' logs differ: $(head -20 "$work/diff")"
}

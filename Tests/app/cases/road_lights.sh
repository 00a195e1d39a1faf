# The road's frames light their scene: from the first frame drawn from the scene, each frame of the
# device log, on the recording device and on the Vulkan device (Mesa's software driver) alike,
# writes the scene's light table and clusters the lights over the camera's 640 x 360 view on the GPU
# ("Dispatch 20 12 16": tiles of 32 pixels, 16 depth slices). The logs of the first 60 frames are
# equal (the calls, and the checksums of the bytes written).
export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json LP_NUM_THREADS=2
add_road_frame_boot
for device in recording vulkan; do
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 65 --device $device --device-lockstep \
    --device-adapter vulkan --device-log "$work/$device.log" 2>"$work/stderr-$device"
  rc=$?
  [ $rc -eq 2 ] || fail "a frame limit ends with 2 on the $device device, got $rc: $(cat "$work/stderr-$device")"
  ! grep -q "warning \[\|error \[" "$work/stderr-$device" || fail "the $device run logged: $(cat "$work/stderr-$device")"
  sed '/^frame 61$/,$d' "$work/$device.log" >"$work/$device-60.log"
  # The light table is the 768-constant block the clustering binds at slot 1; each frame writes it
  # before the dispatch that reads it (made with its bytes, or mapped and unmapped with new ones).
  awk '
    /^frame / { frame = $2; frames[frame] = 1; next }
    /^Unmap / { unmapped = $2; next }
    /^  made / { unmapped = $2; next }
    /^  wrote / { if (unmapped != "") wrote[frame "/" unmapped] = 1; unmapped = ""; next }
    /^CSSetConstantBuffers1 1 1 #[0-9]+ 0 768$/ { if (wrote[frame "/" $4]) table[frame] = 1; next }
    /^Dispatch 20 12 16$/ { dispatched[frame] = 1; if (first == "") first = frame; next }
    { unmapped = "" }
    END {
      if (first == "") { print "no frame dispatched the light clustering"; exit 1 }
      for (f = first; f in frames; ++f) {
        if (!(f in dispatched)) { print "frame " f " has no Dispatch 20 12 16"; exit 1 }
        if (!(f in table)) { print "frame " f " does not write the light table it clusters with"; exit 1 }
      }
      if (f - first < 50) { print "only " f - first " frames from the first scene frame"; exit 1 }
    }' "$work/$device-60.log" >"$work/verdict-$device" || fail "the $device device: $(cat "$work/verdict-$device")"
done
diff "$work/recording-60.log" "$work/vulkan-60.log" >"$work/diff" || fail "the devices' logs differ: $(head -20 "$work/diff")"

# The road's frames light their scene: from the first frame drawn from the scene, each frame of the
# device log, on the recording device and on the Vulkan device (Mesa's software driver) alike,
# clusters the scene's lights over the camera's 640 x 360 view on the GPU ("Dispatch 20 12 16": tiles
# of 32 pixels, 16 depth slices). The logs of the first 60 frames are equal (the calls, and the
# checksums of the bytes written).
export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json LP_NUM_THREADS=2
add_road_frame_boot
for device in recording vulkan; do
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 65 --device $device --device-lockstep \
    --device-adapter vulkan --device-log "$work/$device.log" 2>"$work/stderr-$device"
  rc=$?
  [ $rc -eq 2 ] || fail "a frame limit ends with 2 on the $device device, got $rc: $(cat "$work/stderr-$device")"
  ! grep -q "warning \[\|error \[" "$work/stderr-$device" || fail "the $device run logged: $(cat "$work/stderr-$device")"
  sed '/^frame 61$/,$d' "$work/$device.log" >"$work/$device-60.log"
  awk '
    /^frame / { frame = $2; frames[frame] = 1; next }
    /^Dispatch 20 12 16$/ { dispatched[frame] = 1; if (first == "") first = frame; next }
    END {
      if (first == "") { print "no frame dispatched the light clustering"; exit 1 }
      for (f = first; f in frames; ++f)
        if (!(f in dispatched)) { print "frame " f " has no Dispatch 20 12 16"; exit 1 }
      if (f - first < 50) { print "only " f - first " frames from the first scene frame"; exit 1 }
    }' "$work/$device-60.log" >"$work/verdict-$device" || fail "the $device device: $(cat "$work/verdict-$device")"
done
diff "$work/recording-60.log" "$work/vulkan-60.log" >"$work/diff" || fail "the devices' logs differ: $(head -20 "$work/diff")"

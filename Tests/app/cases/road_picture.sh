# The road as scripts/play.sh plays it (E2ERoadStep() and nothing else) draws its scene: frame 30's
# graph has the view of the camera E2ECam, and present 30, written as a screen shows it (an RGB
# picture of the project's 640 x 360), holds the road's own background colour, not black. The
# recording device keeps clears and copies and draws nothing, so its picture is that colour alone;
# on the Vulkan device (Mesa's software driver) the resolved scene is that colour too, with the
# software cursor drawn on it: not one colour.
export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json LP_NUM_THREADS=2
echo 'E2ERoadStep()' >>"$game/_boot.lua"
check="$(dirname "$0")/road_frame_check.py"
for device in recording vulkan; do
  rm -f "$game/frame_graph_30.txt"
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 40 --device $device --device-lockstep \
    --frame-dump "30:$work/$device.png" --dump-frame-graph 30 2>"$work/stderr-$device"
  rc=$?
  [ $rc -eq 2 ] || fail "a frame limit ends with 2 on the $device device, got $rc: $(cat "$work/stderr-$device")"
  ! grep -q "warning \[\|error \[" "$work/stderr-$device" || fail "the $device run logged: $(cat "$work/stderr-$device")"
  grep -q '^view "E2ECam" kind=0 ' "$game/frame_graph_30.txt" ||
    fail "frame 30 on the $device device has no view of the camera E2ECam: $(cat "$game/frame_graph_30.txt")"
  header=$(od -An -tu1 -j16 -N10 "$work/$device.png" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8 " type " $10}')
  [ "$header" = "640x360 type 2" ] || fail "the $device device's picture is $header, not 640x360 type 2 (RGB)"
done
background=$(python3 "$check" background "$work/recording.png") ||
  fail "the recording device's picture is not the road's background alone: $background"
verdict=$(python3 "$check" drawn "$work/vulkan.png" "$background") ||
  fail "the Vulkan device's picture: $verdict (the road's background $background)"

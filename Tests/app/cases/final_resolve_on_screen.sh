# The final resolve is what the screen shows. The road frame's boot (the camera E2ECam, a background
# colour of the run's own, three cursors) on the Vulkan device, with a shader pack whose resolve draws
# with the null effect's pixel program (transparent black): the frame's graph sends the resolve's
# pass to the back buffer, and present 30 is black but for the cursors, which the debug view draws
# on top, every pixel outside them the resolve's. Then the frames on the recording device: once the
# road's frames are steady, a frame creates no texture, view or buffer (the frame targets' textures
# are kept in the pool from one frame to the next).
export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json LP_NUM_THREADS=2
add_road_frame_boot
cp "$game/e2e.qxfxpack" "$work/e2e.qxfxpack"
# Effect types 70 (FX_FinalResolve) and 39 (FX_Null).
python3 "$(dirname "$0")/shader_pack_swap.py" "$game/e2e.qxfxpack" 70 39 || fail "the pack could not be changed"
"$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 40 --device vulkan --device-lockstep \
  --frame-dump "30:$work/vulkan.png" --dump-frame-graph 30 2>"$work/stderr"
rc=$?
[ $rc -eq 2 ] || fail "a frame limit ends with 2, got $rc: $(cat "$work/stderr")"
! grep -q "warning \[\|error \[" "$work/stderr" || fail "the run logged: $(cat "$work/stderr")"
resolve=$(grep 'pass "Post Effect "FX_FinalResolve", pass 0"' "$game/frame_graph_30.txt")
[[ $resolve == *" targets=bb "* ]] || fail "the resolve's pass does not draw into the back buffer: ${resolve:-(none)}"
mapfile -t squares <"$game/cursors.txt"
[ ${#squares[@]} -eq 3 ] || fail "the boot script did not record three cursors"
verdict=$(python3 "$(dirname "$0")/road_frame_check.py" cursors "$work/vulkan.png" 0,0,0 "${squares[@]}") ||
  fail "present 30 is not the black resolve under the cursors: $verdict (cursors ${squares[*]})"

cp "$work/e2e.qxfxpack" "$game/e2e.qxfxpack"
"$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 130 --device-log "$work/device.log" \
  2>"$work/stderr-recording"
rc=$?
[ $rc -eq 2 ] || fail "a frame limit ends with 2 on the recording device, got $rc: $(cat "$work/stderr-recording")"
made=$(awk '/^frame [0-9]+$/ { frame = $2 } frame >= 100 && /^Create/ { print "frame " frame ": " $1 }' "$work/device.log")
[ "$(grep -c '^frame ' "$work/device.log")" -ge 120 ] || fail "the device log holds fewer than 120 frames"
[ -z "$made" ] || fail "steady frames create device objects:"$'\n'"$(echo "$made" | head -n 10)"

# The shadow road on each device, both in lockstep, the recording device answering adapter
# questions as the Vulkan adapter, with the device log on: once the scenes are in the boot lights
# the road with the key light "E2EKeyLight" over the floor "E2EFloor", and 20 frames later turns
# its shadows on. The shadow programs are made while the run goes on; in lockstep their device
# calls land at the same place of the render thread's pass on both devices, so the logs of the
# first 60 presented frames, which hold the cascade map's draws, are equal line for line.
export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json LP_NUM_THREADS=2
cat >>"$game/_boot.lua" <<'LUA'
PropertyCreate(GetPreferences(), "Background Color", "Color", {r = 0.5, g = 0.25, b = 0.75, a = 1})
E2EAfterScenes = function()
  AgentSetProperty("E2ELight", "EnvLight - Enabled", false)
  AgentCreate("E2EFloor", "e2e_floor.prop", {x = 0, y = 0, z = 0})
  AgentCreate("E2EKeyLight", "e2e_key_light.prop", {x = 4, y = 4, z = 0})
  AgentSetPos("E2EKeyLight", {x = 4, y = 4, z = 0})
  AgentFacePos("E2EKeyLight", {x = 1, y = 0, z = 0})
  AgentSetPos("ANA", {x = -2, y = 0, z = 2})
  AgentSetPos("E2ECam", {x = 1, y = 4, z = -6})
  AgentFacePos("E2ECam", {x = 1, y = 0, z = 0})
  CameraActivate("E2ECam")
  ThreadStart(function()
    for _ = 1, 20 do WaitForNextFrame() end
    AgentSetProperty("E2EKeyLight", "EnvLight - Shadow Type", 2)
  end)
end
LUA
for device in recording vulkan; do
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 65 --device $device --device-lockstep \
    --device-adapter vulkan --device-log "$work/$device.log" 2>"$work/stderr-$device"
  rc=$?
  [ $rc -eq 2 ] || fail "a frame limit ends with 2 on the $device device, got $rc: $(cat "$work/stderr-$device")"
  [ "$(grep -c '^frame ' "$work/$device.log")" -ge 60 ] || fail "the $device device logged fewer than 60 frames"
  sed '/^frame 61$/,$d' "$work/$device.log" >"$work/$device-60.log"
done
log=$work/vulkan-60.log
# The shadows are on within the 60 frames: the cascade conversion's dispatch is in the log.
grep -q '^Dispatch 63 63 1$' "$log" || fail "no EVSM conversion of a cascade within the first 60 frames"
grep -q '^CreateComputeShader' "$log" || fail "no compute program was made within the first 60 frames"
diff "$work/recording-60.log" "$log" >"$work/diff" ||
  fail "the devices' logs differ: $(head -20 "$work/diff")"


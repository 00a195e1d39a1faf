# The shadow on the road's floor, on the Vulkan device (Mesa's software driver), 640 x 360: once the
# scenes are in, the boot turns the light E2ELight off and lights the scene with the white
# directional key light "E2EKeyLight" (intensity 1, no shadows yet) at (4, 4, 0) facing (1, 0, 0),
# over the white 6 x 6 floor "E2EFloor" at y = 0; ANA moves out of the way to (-2, 0, 2) and E2ECam
# looks down at (1, 0, 0) from (1, 4, -6). The script writes the device pixels of two floor points
# ("probes.txt"): E2EShadowProbe (0.4, 0, 0), behind Hero's upright box from the light, and
# E2ELitProbe (-1, 0, 0), in the open. 45 frames after the scenes are in the key light's shadows
# turn on. At present 30 both probes show the lit floor, equal; at present 90 the lit one is
# unchanged and the shadowed one at most a quarter of it per channel. A frame that draws the shadow
# holds the key light's cascade views and ANA's "RenderTexture View".
export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json LP_NUM_THREADS=2
cat >>"$game/_boot.lua" <<'LUA'
PropertyCreate(GetPreferences(), "Background Color", "Color", {r = 0.5, g = 0.25, b = 0.75, a = 1})
E2EAfterScenes = function()
  AgentSetProperty("E2ELight", "EnvLight - Enabled", false)
  AgentCreate("E2EFloor", "e2e_floor.prop", {x = 0, y = 0, z = 0})
  AgentCreate("E2EKeyLight", "e2e_key_light.prop", {x = 4, y = 4, z = 0})
  -- The new agent's node takes its place from its set-up; the look-at turns it from where it is.
  AgentSetPos("E2EKeyLight", {x = 4, y = 4, z = 0})
  AgentFacePos("E2EKeyLight", {x = 1, y = 0, z = 0})
  AgentSetPos("ANA", {x = -2, y = 0, z = 2})
  AgentSetPos("E2ECam", {x = 1, y = 4, z = -6})
  AgentFacePos("E2ECam", {x = 1, y = 0, z = 0})
  CameraActivate("E2ECam")
  ThreadStart(function()
    WaitForNextFrame()
    local out = io.open("probes.txt", "w")
    for _, probe in ipairs({{"E2EShadowProbe", 0.4}, {"E2ELitProbe", -1}}) do
      local p = CameraGetScreenPosFromWorldPos("E2ECam", {x = probe[2], y = 0, z = 0})
      out:write(string.format("%s=%d,%d\n", probe[1], math.floor(p.x * 640), math.floor(p.y * 360)))
    end
    out:close()
  end)
  ThreadStart(function()
    for _ = 1, 45 do WaitForNextFrame() end
    AgentSetProperty("E2EKeyLight", "EnvLight - Shadow Type", 2)
  end)
end
LUA
check="$(dirname "$0")/road_frame_check.py"
for device in recording vulkan; do
  rm -f "$game/probes.txt" "$game/frame_graph_90.txt"
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 100 --device $device --device-lockstep \
    --device-adapter vulkan --device-log "$work/$device.log" --frame-dump "30:$work/$device-30.png" \
    --frame-dump "90:$work/$device-90.png" --dump-frame-graph 90 2>"$work/stderr-$device"
  rc=$?
  [ $rc -eq 2 ] || fail "a frame limit ends with 2 on the $device device, got $rc: $(cat "$work/stderr-$device")"
  ! grep -q "warning \[\|error \[" "$work/stderr-$device" || fail "the $device run logged: $(cat "$work/stderr-$device")"
  mv "$game/frame_graph_90.txt" "$work/$device-graph-90.txt" 2>/dev/null || fail "the $device run dumped no graph of frame 90"
done
grep -q '^Dispatch 63 63 1$' "$work/vulkan.log" || fail "the Vulkan device ran no EVSM conversion of a 504-texel cascade"

# The probes' pixels: each a floor point's device position.
shadow=$(sed -n 's/^E2EShadowProbe=//p' "$game/probes.txt")
lit=$(sed -n 's/^E2ELitProbe=//p' "$game/probes.txt")
[ -n "$shadow" ] && [ -n "$lit" ] || fail "the boot script did not record both probes: $(cat "$game/probes.txt")"
background=$(python3 "$check" background "$work/recording-30.png") ||
  fail "the recording device's present 30 is not of one clear colour: $background"
verdict=$(python3 "$check" shadow "$work/vulkan-30.png" "$work/vulkan-90.png" "$background" "LIT=$lit" "SHADOW=$shadow") ||
  fail "the Vulkan device's shadow: $verdict (probes lit $lit, shadow $shadow)"

# Frame 90 draws the key light's cascades: the compute pass, the casters into the cascade map, the
# conversions into the shadow cache; ANA's render texture has its view.
graph="$work/vulkan-graph-90.txt"
for view in 'Cascade ShadowMap Compute' 'Cascade ShadowMap KeyLight' 'Convert EVSM KeyLight' '"E2ENavCam" RenderTexture View'; do
  grep -q "^ *view \"$view\" " "$graph" || fail "frame 90 has no view \"$view\": $(cat "$graph")"
done
casters=$(sed -n 's/^ *pass "Cascade ShadowMap Pass" type=12 .* draws=\([0-9]*\) .*/\1/p' "$graph")
[ "${casters:-0}" -ge 2 ] || fail "the cascade pass draws '$casters' casters, not Hero's box and the floor at least: $(cat "$graph")"
[ "$(grep -c '^ *pass "EVSM Pass 1" ' "$graph")" -ge 1 ] || fail "frame 90 converts no cascade: $(cat "$graph")"
# The frame holds the shadow cache as a target of its own, which the dump names after the graph.
cache=$(sed -n 's/^target \([0-9]*\) "EnvLight Shadow Cache" .*/\1/p' "$graph")
[ -n "$cache" ] || fail "frame 90 has no \"EnvLight Shadow Cache\" target: $(cat "$graph")"

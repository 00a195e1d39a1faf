# The agents' meshes are instanced: once the scenes are in and a frame was built, Hero and ANA each
# draw one mesh instance of their own mesh, "e2e_hero.d3dmesh" and "e2e_cube.d3dmesh" (the
# light-group script function writes one entry a mesh instance into the agent's "Render Lighting
# Groups"), the run logs no warning or error, and the game quits with 0.
cat >>"$game/_boot.lua" <<'LUA'
E2EAfterScenes = function()
  ThreadStart(function()
    WaitForNextFrame()
    WaitForNextFrame()
    local out = io.open("out.txt", "a")
    for _, name in ipairs({"Hero", "ANA"}) do
      ShaderSetLightGroup(name, "E2EMeshCheck", false)
      local groups = AgentGetProperty(name, "Render Lighting Groups")
      local count = groups ~= nil and ContainerGetNumElements(groups) or -1
      out:write(name, " mesh instances ", tostring(count), "\n")
    end
    out:close()
    EngineQuit()
  end)
end
LUA
rm -f "$game/out.txt"
"$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 300 2>"$work/stderr"
rc=$?
[ $rc -eq 0 ] || fail "the game quits with 0 once the meshes were counted, got $rc: $(cat "$work/stderr")"
! grep -q "warning \[\|error \[" "$work/stderr" || fail "the run logged: $(cat "$work/stderr")"
printf '= %s\n' project boot 'loaded false' 'Hero mesh instances 1' 'ANA mesh instances 1' >"$work/expected"
expect_trace "$game/out.txt" <"$work/expected"

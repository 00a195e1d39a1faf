# Hiding an agent from a script: once the scenes are in, the boot script hides Hero and writes what
# AgentIsHidden then answers into out.txt after the boot lines, and the game quits with 0.
echo 'E2EHideStep()' >>"$game/_boot.lua"
rm -f "$game/out.txt"
"$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 300
rc=$?
[ $rc -eq 0 ] || fail "the game quits with 0 once Hero is hidden, got $rc"
printf '= %s\n' project boot 'loaded false' 'AgentIsHidden true' >"$work/expected"
expect_trace "$game/out.txt" <"$work/expected"

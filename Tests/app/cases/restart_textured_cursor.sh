# The boot script of each life shows a software cursor of "e2e_cursor.d3dtx"; the first life
# restarts the engine in place from its boot. The second life needs a program the first never made
# (the cursor's), which the kept device makes on the new life's job workers: its frames are drawn,
# its boot script runs and it quits with 0 well before the watchdog.
cat >>"$game/_boot.lua" <<'LUA'
local function line(text) local f = io.open("restart.txt", "a") f:write(text, "\n") f:close() end
line("life " .. GetResetCode())
CursorSetTexture("e2e_cursor.d3dtx", 0)
CursorHide(false, 0)
if GetResetCode() == 1 then
  ResetEngine()
  return
end
ThreadStart(function()
  for i = 1, 10 do WaitForNextFrame() end
  line("second life drew")
  EngineQuit()
end)
LUA
"$engine" --data "$game" --lock-file "$lock" --watchdog 10 --fixed-step 0.0333333 --frame-limit 100 --trace Render \
  2>"$work/stderr"
rc=$?
[ $rc -eq 0 ] || fail "the second life quits with 0, got $rc: $(cat "$work/stderr")"
[ "$(cat "$game/restart.txt")" = $'life 1\nlife 2\nsecond life drew' ] ||
  fail "restart.txt: $(cat "$game/restart.txt"); stderr: $(cat "$work/stderr")"
# Each life's render thread stops with its frames presented; the second drew ten and more.
stopped='s/^engine: trace \[Render\] the render thread stopped: \([0-9]*\) frames submitted, [0-9]* drawn from a scene, \([0-9]*\) presented through the swap chain$/\1 \2/p'
last=$(sed -n "$stopped" "$work/stderr" | tail -n 1)
[ "$(sed -n "$stopped" "$work/stderr" | wc -l)" -eq 2 ] || fail "two render thread stops expected: $(cat "$work/stderr")"
[ "${last% *}" -ge 10 ] && [ "${last#* }" -ge 10 ] || fail "the second life's frames: $last"

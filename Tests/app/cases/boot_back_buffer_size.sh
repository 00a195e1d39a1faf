# The back buffer has the project's "Window Size" (640 x 360) before any script runs: a cursor the
# boot script places at the middle of the screen stands at the middle of that back buffer at once,
# and the first present already has its size, on each device.
export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json LP_NUM_THREADS=2
cat >>"$game/_boot.lua" <<'LUA'
CursorSetPos({x = 0.5, y = 0.5}, 0)
local p = CursorGetDevicePos(0)
local out = io.open("boot_cursor.txt", "w")
out:write(string.format("%d,%d\n", p.x, p.y))
out:close()
LUA
for device in recording vulkan; do
  rm -f "$game/boot_cursor.txt"
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 5 --device $device \
    --frame-dump "1:$work/$device-1.png" 2>"$work/stderr-$device"
  rc=$?
  [ $rc -eq 2 ] || fail "a frame limit ends with 2 on the $device device, got $rc: $(cat "$work/stderr-$device")"
  [ "$(cat "$game/boot_cursor.txt" 2>/dev/null)" = "320,180" ] ||
    fail "the boot script's cursor at the middle stands at $(cat "$game/boot_cursor.txt" 2>/dev/null) on the $device device, not 320,180"
  size=$(od -An -tu1 -j16 -N8 "$work/$device-1.png" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}')
  [ "$size" = 640x360 ] || fail "present 1 on the $device device is $size, not 640x360"
done

# shellcheck shell=bash disable=SC2154
# Sourced by executable_cases.sh. Two script requests without a time limit wait for a loopback
# server that takes every connection and never answers, so they hold both workers of the HTTP
# pool; a SyncFs refresh is queued behind them, then the script quits. Shutdown ends the stalled
# transfers before anything waits on the pool: the refresh's job runs (refused, since the client is
# shutting down) and the run ends at once with 0.
port_file=$work/silent.port
python3 - "$port_file" "$$" <<'PY' &
import os, socket, sys, time
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(16)
listener.settimeout(0.2)
with open(sys.argv[1] + ".part", "w") as f:
    f.write(str(listener.getsockname()[1]))
os.rename(sys.argv[1] + ".part", sys.argv[1])
held = []
# Silent for as long as the case runs (at most a minute).
deadline = time.time() + 60
while time.time() < deadline and os.path.exists("/proc/" + sys.argv[2]):
    try:
        connection, _ = listener.accept()
        held.append(connection)
    except socket.timeout:
        pass
PY
server=$!
for _ in $(seq 300); do
  [ -f "$port_file" ] && break
  sleep 0.1
done
[ -f "$port_file" ] || fail "the silent server did not start"
port=$(cat "$port_file")
cat >>"$game/_boot.lua" <<LUA
PropertyCreate(GetPreferences(), "SyncFs URL", "String", "http://127.0.0.1:$port/syncfs/")
HttpGetAsync("http://127.0.0.1:$port/first", "OnAnswer", 0)
HttpGetAsync("http://127.0.0.1:$port/second", "OnAnswer", 0)
SyncFsAsync("patch", "OnRefreshed", "")
function OnAnswer(text) end
function OnRefreshed(success, error) end
ThreadStart(function()
  -- A few frames: the service starts the refresh's job, queued behind the two transfers.
  for _ = 1, 5 do WaitForNextFrame() end
  local f = io.open("quit.txt", "w") f:write("quit\n") f:close()
  EngineQuit()
end)
LUA
started=$(date +%s%N)
# A shutdown that hangs is ended from outside (the watchdog watches frames, not the shutdown).
timeout -k 2 20 "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 300 2>"$work/stderr"
rc=$?
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
[ -f "$game/quit.txt" ] || fail "the script did not quit: $(cat "$work/stderr")"
[ $rc -eq 0 ] || fail "the quit behind stalled requests ends with 0, got $rc after $elapsed_ms ms: $(tail -5 "$work/stderr")"
# At once: the transfers end at their next progress report (libcurl reports at least once a
# second); the bound leaves a loaded machine room for the start.
[ "$elapsed_ms" -lt 15000 ] || fail "the run took $elapsed_ms ms to end"

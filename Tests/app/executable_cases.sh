#!/usr/bin/env bash
# Runs the engine executable on a copy of the sample game (written by MakeE2EData) in a temporary
# folder, with HOME moved there too.
#   executable_cases.sh CASE ENGINE SAMPLE_GAME_FOLDER
set -u
case_name=$1
engine=$2
sample=$3

work=/tmp/engine-case-$$-$(date +%N)
mkdir -p "$work" || exit 1
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
game=$work/game
export HOME=$work/home
mkdir -p "$HOME"
[ -f "$sample/_boot.lua" ] || { echo "no sample game in $sample"; exit 1; }
cp -r "$sample" "$game" || exit 1
lock=$work/engine.lock
unattended=(--data "$game" --lock-file "$lock" --watchdog 20)

fail() { echo "FAILED ($case_name): $*"; [ -f "$game/out.txt" ] && sed 's/^/  out.txt: /' "$game/out.txt"; exit 1; }

expect_boot_trace() {
  [ "$(cat "$game/out.txt" 2>/dev/null)" = $'project\nboot\nloaded false' ] || fail "out.txt is not project, boot, loaded false"
}

# Waits (at most 10 s) until the boot script has written its line.
wait_for_boot() {
  for _ in $(seq 100); do
    grep -q '^boot$' "$game/out.txt" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the boot script did not run"
}

# Starts the engine in real time in the background and waits for its boot; sets $pid.
start_interactive() {
  "$engine" "${unattended[@]}" &
  pid=$!
  wait_for_boot
}

case $case_name in
boot)
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 30
  rc=$?
  [ $rc -eq 2 ] || fail "a frame limit ends with 2, got $rc"
  expect_boot_trace
  [ -n "$(find "$HOME" -name prefs.prop)" ] || fail "the preferences were not saved under HOME"
  ;;
second_instance)
  start_interactive
  before=$(stat -c %Y.%s "$game/out.txt")
  timeout 5 "$engine" "${unattended[@]}" --frame-limit 1000000
  rc=$?
  kill -TERM "$pid"; wait "$pid"
  [ $rc -eq 0 ] || fail "a second instance ends with 0 at once, got $rc"
  [ "$(stat -c %Y.%s "$game/out.txt")" = "$before" ] || fail "the second instance ran scripts"
  ;;
sigterm|sigint)
  start_interactive
  signal=${case_name#sig}
  kill -"${signal^^}" "$pid"
  wait "$pid"
  rc=$?
  [ $rc -eq 0 ] || fail "$signal ends the run with 0, got $rc"
  expect_boot_trace
  ;;
time_limit)
  # One engine-clock second per frame: an hour of game time ends within real seconds.
  start=$(date +%s)
  "$engine" "${unattended[@]}" --fixed-step 1 --time-limit 3600
  rc=$?
  [ $rc -eq 2 ] || fail "a time limit ends with 2, got $rc"
  [ $(( $(date +%s) - start )) -lt 30 ] || fail "the time limit is read on the engine clock"
  expect_boot_trace
  ;;
failing_device)
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 30 --fail-device 2>"$work/stderr"
  rc=$?
  [ $rc -eq 1 ] || fail "a failing device ends with 1, got $rc"
  grep -q "Could not initialize Direct3D" "$work/stderr" || fail "the device error text is missing"
  grep -q "this error cannot be recovered" "$work/stderr" || fail "the second error text is missing"
  [ ! -e "$game/out.txt" ] || fail "scripts ran after a fatal start-up error"
  ;;
mixed_case)
  # The set descriptions name their folder in lower case; the folder on disk has upper-case letters.
  mixed=$work/Game_Data
  mv "$game" "$mixed" && game=$mixed || fail "cannot move the game"
  "$engine" --data "$game" --lock-file "$lock" --watchdog 20 --fixed-step 0.0333333 --frame-limit 10
  rc=$?
  [ $rc -eq 2 ] || fail "a frame limit ends with 2, got $rc"
  expect_boot_trace
  ;;
script_checks)
  # The boot script (run by each life) checks engine-control and thread functions from inside the
  # game: the first life restarts the engine in place, the second quits from a script thread.
  cat >>"$game/_boot.lua" <<'LUA'
local c = io.open("checks.txt", "a")
local function line(...) c:write(table.concat({...}, " "), "\n") c:flush() end
line("life", GetResetCode(), tostring(GetResetUserBit(3)))
if GetResetCode() == 1 then
  line("dostring", tostring(DoString("return 0.1")), tostring(DoString("return (")),
       tostring(DoString("local x = nil return x.y") == "FAILED"))
  SetTimeScale(25) line("timescale", GetTimeScale()) SetTimeScale(-1) line("timescale", GetTimeScale())
  SetTimeScale(1)
  RandomSeed(7) local r = {} for i = 1, 5 do r[i] = RandomInt(1, 6) end line("random", table.concat(r, " "))
  SetResetUserBit(3, true)
  ResetEngine()
  c:close()
  return
end
function OnShutdown() local f = io.open("checks.txt", "a") f:write("shutdown\n") f:close() end
RegisterShutdownCallback("OnShutdown")
ThreadStart(function()
  line("thread started")
  local before = GetFrameNumber()
  Yield()
  line("thread yielded", tostring(GetFrameNumber() - before <= 1))
  before = GetTotalTime()
  local frames = GetFrameNumber()
  Sleep(0.5)
  line("thread slept", tostring(GetTotalTime() - before >= 0.5), tostring(GetFrameNumber() - frames <= 16))
  c:close()
  EngineQuit()
end)
LUA
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 300
  rc=$?
  [ $rc -eq 0 ] || fail "EngineQuit ends the run with 0, got $rc"
  expected=$'life 1 false\ndostring 0.10000000149012 FAILED false\ntimescale 10\ntimescale 0'
  expected+=$'\nlife 2 true\nthread started\nthread yielded true\nthread slept true true\nshutdown'
  checks=$(grep -v '^random ' "$game/checks.txt")
  [ "$checks" = "$expected" ] || fail "script checks: got"$'\n'"$checks"
  # The seeded sequence is fixed: the same in another process.
  first=$(grep '^random ' "$game/checks.txt")
  [ "$(echo "$first" | wc -w)" -eq 6 ] || fail "five draws expected: $first"
  rm -f "$game/checks.txt" "$game/out.txt"
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 300
  [ "$(grep '^random ' "$game/checks.txt")" = "$first" ] || fail "the seeded sequence differs between runs"
  prefs=$(find "$HOME" -name prefs.prop | head -1)
  [ -n "$prefs" ] || fail "no prefs.prop under HOME"
  ;;
scenes)
  # The boot script opens e2e.scene and adds e2e_side.scene (both written by MakeE2EData with the
  # engine's scene writer); asked to, it quits once the side scene is in.
  echo 'E2EQuitWhenDone = true' >>"$game/_boot.lua"
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 300
  rc=$?
  [ $rc -eq 0 ] || fail "the game quits with 0 once its scenes are in, got $rc"
  expect_boot_trace
  # Then the agents: both of e2e.scene found, a property read through Hero's sets, a move read back.
  expected=$'EngineOnScenePreOpen e2e.scene\ne2e()\nEngineOnSceneOpenFinished\nEngineOnSceneAddFinished\ne2e value 0'
  expected+=$'\nAgentFind Hero ANA\nAgentGetProperty true\nAgentGetPos 1 0 0\nLangGetCurLanguage english'
  trace=$(cat "$game/e2e.txt" 2>/dev/null)
  [ "$trace" = "$expected" ] || fail "scene trace: got"$'\n'"$trace"
  ;;
no_home)
  env -i "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 10
  rc=$?
  [ $rc -eq 2 ] || fail "a run without HOME ends as any other, got $rc"
  expect_boot_trace
  ;;
bad_option)
  # The whole table of refused values is the launch test's; here the executable's answer to two.
  for arguments in "--frame-limit -3" "--frames 3"; do
    # shellcheck disable=SC2086
    "$engine" --data "$game" --lock-file "$lock" $arguments 2>"$work/stderr"
    rc=$?
    [ $rc -eq 1 ] || fail "'$arguments' is refused with 1, got $rc"
    grep -q "^engine: " "$work/stderr" || fail "'$arguments' is refused without a reason"
  done
  [ ! -e "$game/out.txt" ] || fail "a refused command line ran the game"
  ;;
watchdog)
  # A boot script that never returns holds the first frame: the watchdog ends the run. Its period
  # leaves a loaded machine time to reach the script.
  echo 'local out = io.open("out.txt", "a") out:write("stuck\n") out:close() while true do end' >"$game/_boot.lua"
  start=$(date +%s)
  "$engine" --data "$game" --lock-file "$lock" --fixed-step 0.0333333 --watchdog 5 2>"$work/stderr"
  rc=$?
  [ $rc -eq 3 ] || fail "the watchdog ends with 3, got $rc"
  grep -q "watchdog" "$work/stderr" || fail "the watchdog says why"
  grep -q '^stuck$' "$game/out.txt" || fail "the boot script did not start"
  [ $(( $(date +%s) - start )) -lt 20 ] || fail "the watchdog took too long"
  ;;
*)
  fail "unknown case"
  ;;
esac
echo "passed ($case_name)"

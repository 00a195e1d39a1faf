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
# The user folders follow HOME only while no XDG setting names another place: a developer's own
# settings would otherwise send the engine's preferences and saves into their real folders.
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
[ -f "$sample/_boot.lua" ] || { echo "no sample game in $sample"; exit 1; }
cp -r "$sample" "$game" || exit 1
lock=$work/engine.lock
unattended=(--data "$game" --lock-file "$lock" --watchdog 20)

# Runs a command on an X display of its own. The authority file lives in the case's folder, so
# xvfb-run makes no temporary folder of its own, whose removal after the command can fail and end
# the run with 5 whatever the command returned; -noreset keeps the server from resetting (and
# signalling xvfb-run) when the engine, its last client, disconnects.
on_own_display() {
  xvfb-run -a -f "$work/Xauthority" -s "-noreset -screen 0 1280x800x24" "$@"
}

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

# Compares the file line by line with the expectations read from stdin (a file: a pipe would run
# this in a subshell, whose fail ends only the subshell), one a line: "= TEXT", a line
# equal to TEXT; "~ RE", a line the extended regular expression RE matches whole. The file has no
# line more or less.
expect_trace() {
  local file=$1 n=0 expectation kind text line
  while IFS= read -r expectation; do
    n=$((n + 1))
    kind=${expectation%% *}
    text=${expectation#* }
    line=$(sed -n "${n}p" "$file")
    case $kind in
    =) [ "$line" = "$text" ] ;;
    '~') [[ $line =~ ^($text)$ ]] ;;
    *) fail "bad expectation '$expectation'" ;;
    esac || fail "$(basename "$file") line $n is '$line', expected $kind '$text'; the file:"$'\n'"$(cat "$file")"
  done
  [ "$(wc -l <"$file")" -eq "$n" ] || fail "$(basename "$file") has $(wc -l <"$file") lines, not $n:"$'\n'"$(cat "$file")"
}

# The expected lines of the road's steps in e2e.txt, for expect_trace.
# The scenes: both opened, the hooks, Hero's set, Hero where the boot script or the save ($1) put him.
scene_step_trace() {
  printf '= %s\n' 'EngineOnScenePreOpen e2e.scene' 'e2e()' EngineOnSceneOpenFinished EngineOnSceneAddFinished \
    'e2e value 0' 'AgentFind Hero ANA' 'AgentGetProperty true' "AgentGetPos $1" 'LangGetCurLanguage english'
}
# The chore: "wave.chore" played and waited on leaves Hero's value at the end of the wave, its
# controller gone a frame later; both waits take eighteen frames of 1/30 s (see the scenes case).
chore_step_trace() {
  printf '= %s\n' 'wave.chore frames 18' 'wave.chore e2e value 1' 'wave.chore controller nil' 'wave.anm frames 18'
}
# The save: the bundle's name, nothing being saved once SaveGame answers.
save_step_trace() {
  printf '= %s\n' 'SaveGame e2e.bundle' 'IsSaving false'
}
# The loaded game: Hero and ANA where the save left them, the game logic's key, the number of the
# bundle's entries ($1) and those of them that the loaded game looks for: the record, and sets with
# keys (the game logic, the dialogs' state when a dialog ran ($2 "dialog"), the modules' defaults,
# the legacy dialog items' defaults, and, when the dialog's line was shown, the runtime set of the
# text agent Subtitles, whose text the line set and emptied), then the legacy text agent's layout.
loaded_step_trace() {
  printf '= %s\n' 'loaded Hero 2 0 3' 'loaded ANA 2 0 3' 'loaded e2e saved true' "loaded bundle $1 true true" \
    'loaded entry default.save record' 'loaded entry runtime_game_logic.prop keys true'
  [ "${2:-}" = dialog ] && echo '= loaded entry all_dlg_state.prop keys true'
  printf '= loaded entry %s keys true\n' module_selectable.prop module_camera.prop module_nav_cam.prop \
    Default_Dialog_Item.prop
  [ "${2:-}" = dialog ] && echo '= loaded entry "Subtitles:e2e.scene" Runtime Properties keys true'
  # The legacy text agent Caption laid out a text the loaded game gave it by the text functions.
  echo '= loaded caption Saved and loaded. 1 1'
  return 0
}

# The road frame's boot: the camera E2ECam shows the scene on a background colour of the run's own,
# and three software cursors of "e2e_cursor.d3dtx" take a colour, a place and a size of 48 each;
# the script writes each cursor's square (device position, size, 8-bit colour) to cursors.txt.
# 45 frames after the scenes are in, the light E2ELight turns from red to blue and Hero plays
# "bend.anm" (its upper half turns over a second till it points along +x, and holds).
add_road_frame_boot() {
  cat >>"$game/_boot.lua" <<'LUA'
PropertyCreate(GetPreferences(), "Background Color", "Color", {r = 0.5, g = 0.25, b = 0.75, a = 1})
E2EAfterScenes = function()
  AgentSetPos("E2ECam", {x = 1, y = 0, z = -10})
  CameraActivate("E2ECam")
  ThreadStart(function()
    for _ = 1, 45 do WaitForNextFrame() end
    AgentSetProperty("E2ELight", "EnvLight - Color", {r = 0, g = 0, b = 1, a = 1})
    PlayAnimation("Hero", "bend.anm")
  end)
end
-- Colours of 0, 0.5 and 1 a channel: the engine draws in linear space into an sRGB target, whose
-- round trip keeps these within a step.
local cursors = {{x = 0.05, y = 0.1, r = 1, g = 0.5, b = 0}, {x = 0.15, y = 0.2, r = 0, g = 0.5, b = 1},
  {x = 0.25, y = 0.1, r = 0.5, g = 1, b = 0.5}}
CursorEnableMultiple(true, #cursors)
for i, c in ipairs(cursors) do
  local index = i - 1
  CursorSetTexture("e2e_cursor.d3dtx", index)
  CursorSetColor(c.r, c.g, c.b, 1, index)
  CursorSetPos({x = c.x, y = c.y}, index)
  CursorSetSize(48, index)
  CursorSetOffset(0, 0, index)
  CursorHide(false, index)
end
-- Each cursor's square as the check reads it: its device position, size and 8-bit colour.
ThreadStart(function()
  WaitForNextFrame()
  local out = io.open("cursors.txt", "w")
  for i, c in ipairs(cursors) do
    local p = CursorGetDevicePos(i - 1)
    local function byte(v) return math.floor(v * 255 + 0.5) end
    out:write(string.format("%d,%d,48,%d,%d,%d\n", p.x, p.y, byte(c.r), byte(c.g), byte(c.b)))
  end
  out:close()
end)
LUA
}

# The road frame's movie quad and viewport as the check reads them ("movie.txt"): the quad's two
# corners on E2ECam's screen (E2EMovie's place, "HLS - Width" and "HLS - Height") with the sample
# pack's movie colour, green, and E2EViewport's rectangle ("Viewport Origin", "Viewport Size"), all
# as fractions of the screen.
add_road_movie_boot() {
  cat >>"$game/_boot.lua" <<'LUA'
ThreadStart(function()
  WaitForNextFrame()
  local p = AgentGetPos("E2EMovie")
  local w = AgentGetProperty("E2EMovie", "HLS - Width")
  local h = AgentGetProperty("E2EMovie", "HLS - Height")
  local a = CameraGetScreenPosFromWorldPos("E2ECam", {x = p.x - w / 2, y = p.y + h / 2, z = p.z})
  local b = CameraGetScreenPosFromWorldPos("E2ECam", {x = p.x + w / 2, y = p.y - h / 2, z = p.z})
  local o = AgentGetProperty("E2EViewport", "Viewport Origin")
  local s = AgentGetProperty("E2EViewport", "Viewport Size")
  local out = io.open("movie.txt", "w")
  out:write(string.format("quad=%.6f,%.6f,%.6f,%.6f,0,255,0\n", a.x, a.y, b.x, b.y))
  out:write(string.format("skip=%.6f,%.6f,%.6f,%.6f\n", o.x, o.y, o.x + s.x, o.y + s.y))
  out:close()
end)
LUA
}

# The rectangles the road frame's agents may cover ("agents.txt", skip= lines as the check reads
# them, fractions of the screen): each agent's box on E2ECam's screen at its near face (the
# particles' at their depth), one pixel
# wider on each side: ANA's cube (0.5 a side, centred on its node) and Hero's box (0.5 x 1 x 0.5
# standing on its node) with the reach of its bent upper half (half a unit along +x), and the column
# the particles of E2EEmitter rise in.
add_road_agents_boot() {
  cat >>"$game/_boot.lua" <<'LUA'
ThreadStart(function()
  WaitForNextFrame()
  local out = io.open("agents.txt", "w")
  local function box(name, x0, y0, x1, y1, near)
    local p = AgentGetPos(name)
    local z = p.z - (near or 0.25)
    local a = CameraGetScreenPosFromWorldPos("E2ECam", {x = p.x + x0, y = p.y + y0, z = z})
    local b = CameraGetScreenPosFromWorldPos("E2ECam", {x = p.x + x1, y = p.y + y1, z = z})
    local gx, gy = 1 / 640, 1 / 360
    out:write(string.format("skip=%.6f,%.6f,%.6f,%.6f\n", math.min(a.x, b.x) - gx, math.min(a.y, b.y) - gy,
      math.max(a.x, b.x) + gx, math.max(a.y, b.y) + gy))
  end
  box("ANA", -0.25, -0.25, 0.25, 0.25)
  box("Hero", -0.25, 0, 0.75, 1)
  -- E2EEmitter's sprites (a quarter unit either way of their centres, facing the camera at their
  -- own depth), from the emitter up to the kill plane 1.5 units above it.
  box("E2EEmitter", -0.25, -0.25, 0.25, 1.75, 0)
  out:close()
end)
LUA
}

# The subtitle picture's boot: the road frame's (the camera E2ECam, the background, the cursors),
# then the line step, whose line shows on the text agent $1 (none when empty). Once the scenes are
# in, the script writes the agent's point on E2ECam's screen in pixels, its margins ("Text Extrude
# X" and "Y") and the line height of "default.font" (the legacy text Caption's) to subtitle.txt;
# the create and destroy callbacks add the frames they ran in.
add_subtitle_boot() {
  add_road_frame_boot
  if [ -n "$1" ]; then echo "E2ESubtitleAgent = \"$1\"" >>"$game/_boot.lua"; else echo 'E2ESubtitleAgent = nil' >>"$game/_boot.lua"; fi
  cat >>"$game/_boot.lua" <<'LUA'
local roadFrame = E2EAfterScenes
E2ELineStep()
local lineRun = E2EAfterScenes
local function note(...)
  local out = io.open("subtitle.txt", "a")
  out:write(table.concat({...}, " "), "\n")
  out:close()
end
E2EAfterScenes = function()
  roadFrame()
  local p = CameraGetScreenPosFromWorldPos("E2ECam", AgentGetPos("Subtitles"))
  local c = CameraGetScreenPosFromWorldPos("E2ECam", AgentGetPos("Caption"))
  local agent = E2ESubtitleAgent or "Caption"
  if agent == "Caption" then p = c end
  note("point", string.format("%.3f,%.3f", p.x * 640, p.y * 360))
  note("margins", tostring(AgentGetProperty(agent, "Text Extrude X")), tostring(AgentGetProperty(agent, "Text Extrude Y")))
  note("line height", tostring(TextGetLineHeight("Caption")))
  lineRun()
end
local lineCreate, lineDestroy = E2ELineCreate, E2ELineDestroy
function E2ELineCreate(id) lineCreate(id) note("create frame", tostring(GetFrameNumber())) end
function E2ELineDestroy(id) lineDestroy(id) note("destroy frame", tostring(GetFrameNumber())) end
LUA
}

# The subtitle picture: the line step on the road frame's camera and background, its line shown by
# the text agent $1, whose glyphs draw with vertices of $2 bytes on a background of colour $3
# (8-bit R,G,B). A first run on the recording device finds the frames: those that draw the text
# (its glyphs, or its background's 8-byte frame) are one run as long as the line plays, the glyph
# quads never decreasing, reaching 11 ("Hello there." less its space) 1.75 s into the 2.5 s line
# (0.75 s before its end) and holding them to the run's last frame, none after. Then on the Vulkan
# device, with and without the binding, the present halfway between full reveal and the end is
# dumped: the pictures differ by the text's box, centred on the agent's point, as wide as
# "Hello there." measures in "default.font" and as high as its line, plus the margins. The first
# run answers as the Vulkan device, whose run with the binding logs the same calls.
subtitle_picture_case() {
  local agent=$1 stride=$2 inside=$3
  export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json LP_NUM_THREADS=2
  local check measure
  check="$(dirname "$0")/road_frame_check.py"
  measure=$(dirname "$engine")/MakeFont
  [ -x "$measure" ] || fail "no MakeFont beside the engine"
  cp "$game/_boot.lua" "$work/boot.lua"
  add_subtitle_boot "$agent"
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 300 --device-lockstep --device-adapter vulkan \
    --device-log "$work/line.log" 2>"$work/stderr-recording"
  rc=$?
  [ $rc -eq 0 ] || fail "the line step quits with 0 on the recording device, got $rc: $(cat "$work/stderr-recording")"
  ! grep -q "warning \[\|error \[" "$work/stderr-recording" || fail "the recording run logged: $(cat "$work/stderr-recording")"
  grep -qx 'subtitle create Hello there. ANA smiles 2101249 nil 2.5' "$game/e2e.txt" ||
    fail "the line's subtitle was not created: $(cat "$game/e2e.txt")"
  local created destroyed
  created=$(sed -n 's/^create frame //p' "$game/subtitle.txt" 2>/dev/null)
  destroyed=$(sed -n 's/^destroy frame //p' "$game/subtitle.txt" 2>/dev/null)
  [ -n "$created" ] && [ -n "$destroyed" ] || fail "the line's callbacks were not noted: $(cat "$game/subtitle.txt")"
  # Each frame of the log: whether it draws the text, and its glyph quads (the indices of the
  # draws from a vertex buffer of the glyphs' stride, 6 a quad).
  awk -v stride="$stride" '
    function flush() { if (frame != "") print frame, drawn, quads }
    /^frame / { flush(); frame = $2; drawn = 0; quads = 0; bound = 0; next }
    /^IASetVertexBuffers 0 1 #[0-9]+ [0-9]+$/ { bound = $5; next }
    /^IASetVertexBuffers |^IASetInputLayout / { bound = 0; next }
    /^DrawIndexed / { if (bound == stride) { quads += $2 / 6; drawn = 1 } else if (bound == 8) drawn = 1 }
    END { flush() }' "$work/line.log" >"$work/frames"
  local verdict
  verdict=$(awk -v plays=$((destroyed - created)) '
    $2 == 1 { if (first == "") first = $1; else if ($1 != last + 1) { print "the text is drawn in two runs: frames " last " and " $1; exit 1 }
              if ($3 < quads) { print "frame " $1 " draws " $3 " glyph quads, fewer than the " quads " before"; exit 1 }
              if ($3 == 11 && whole == "") whole = $1
              last = $1; quads = $3; next }
    $3 > 0 { print "frame " $1 " draws glyphs without the text"; exit 1 }
    END {
      if (first == "") { print "no frame draws the text"; exit 1 }
      n = last - first + 1
      if (n < plays - 2 || n > plays + 2) { print "the text is drawn in " n " frames, the line plays " plays; exit 1 }
      if (quads != 11) { print "the last frame of the text draws " quads " glyph quads, not 11"; exit 1 }
      if (whole == "" || whole - first < 50 || whole - first > 55) {
        print "11 glyph quads from frame " whole ", " whole - first " frames into the text from frame " first ", not 1.75 s"; exit 1 }
      print int((whole + last) / 2)
    }' "$work/frames") || fail "the recorded frames: $verdict"
  local present=$verdict
  local binding logged
  for binding in with without; do
    cp "$work/boot.lua" "$game/_boot.lua"
    rm -f "$game/subtitle.txt"
    logged=()
    if [ $binding = with ]; then
      add_subtitle_boot "$agent"
      logged=(--device-log "$work/line-vulkan.log")
    else
      add_subtitle_boot ""
    fi
    "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 300 --device vulkan --device-lockstep \
      "${logged[@]}" --frame-dump "$present:$work/$binding.png" 2>"$work/stderr-$binding"
    rc=$?
    [ $rc -eq 0 ] || fail "the line step quits with 0 on the Vulkan device ($binding the binding), got $rc: $(cat "$work/stderr-$binding")"
    ! grep -q "warning \[\|error \[" "$work/stderr-$binding" || fail "the Vulkan run $binding the binding logged: $(cat "$work/stderr-$binding")"
    [ -f "$work/$binding.png" ] || fail "no present $present dumped $binding the binding"
    cp "$game/subtitle.txt" "$work/subtitle-$binding.txt" || fail "the run $binding the binding noted nothing"
  done
  # The recording device answering as the Vulkan device logs the calls the Vulkan device makes.
  diff "$work/line.log" "$work/line-vulkan.log" >"$work/diff" ||
    fail "the devices' logs differ: $(head -20 "$work/diff")"
  cp "$work/boot.lua" "$game/_boot.lua"
  local point ex ey line width height other
  point=$(sed -n 's/^point //p' "$work/subtitle-with.txt" 2>/dev/null)
  read -r ex ey < <(sed -n 's/^margins //p' "$work/subtitle-with.txt")
  line=$(sed -n 's/^line height //p' "$work/subtitle-with.txt")
  [ -n "$point" ] && [ -n "$ex" ] && [ -n "$ey" ] && [ -n "$line" ] || fail "the agent was not noted: $(cat "$work/subtitle-with.txt")"
  width=$("$measure" --measure "$game/default.font" "Hello there.") || fail "MakeFont could not measure the line"
  width=$(awk -v w="$width" -v e="$ex" 'BEGIN { print w + 2 * e }')
  height=$(awk -v h="$line" -v e="$ey" 'BEGIN { print h + 2 * e }')
  verdict=$(python3 "$check" box "$work/with.png" "$work/without.png" "POINT=$point" "SIZE=$width,$height" \
    "BEVEL=$ex" "INSIDE=$inside") || fail "present $present: $verdict (point $point, box $width x $height)"
  # The check sees what it looks for: the same pictures fail it, and so does the other colour.
  python3 "$check" box "$work/without.png" "$work/without.png" "POINT=$point" "SIZE=$width,$height" "BEVEL=$ex" \
    "INSIDE=$inside" >/dev/null && fail "the box check passes two equal pictures"
  other=$(echo "$inside" | awk -F, '{ print $3 "," $2 "," $1 }')
  python3 "$check" box "$work/with.png" "$work/without.png" "POINT=$point" "SIZE=$width,$height" "BEVEL=$ex" \
    "INSIDE=$other" >/dev/null && fail "the box check passes the inside colour $other"
  return 0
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
effect_preload)
  # A script records the effect preload pack of town.scene: it lands in the user folder under HOME
  # (named for the quality level), and a second run asks for the pack by the scene's bare name, finds
  # it in the user folder and reads it, and ends cleanly beside it. Nothing the executable runs draws
  # yet (the frames that draw come with the render frame graph), so the recording notes no program
  # and the pack it leaves is empty, which the reader refuses as such.
  cat >>"$game/_boot.lua" <<'LUA'
local f = io.open("preload.txt", "a")
RenderSetEffectPreloadRecordingEnabled(true)
RenderSetEffectPreloadAutoRecordingEnabled(false)
if not PreloadSecondRun then
  f:write("begin ", tostring(RenderBeginEffectPreloadRecording("town.scene")), "\n")
  RenderEndEffectPreloadRecording()
else
  f:write("preload ", tostring(RenderEffectPreloadPackage("town.scene", 0, "Critical", false)), "\n")
end
f:close()
EngineQuit()
LUA
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 30
  rc=$?
  [ $rc -eq 0 ] || fail "the recording run quits with 0, got $rc"
  [ "$(cat "$game/preload.txt")" = "begin true" ] || fail "preload.txt: $(cat "$game/preload.txt")"
  pack=$(find "$HOME" -name 'town_*.qxfxpreloadpack' | head -1)
  [ -n "$pack" ] || fail "no town_*.qxfxpreloadpack under HOME"
  [ -z "$(find "$game" -name '*.qxfxpreloadpack')" ] || fail "a pack was written into the game folder"
  sed -i 's/^local f = io.open("preload.txt", "a")$/PreloadSecondRun = true\nlocal f = io.open("preload.txt", "a")/' "$game/_boot.lua"
  rm -f "$game/preload.txt"
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 30 2>"$work/stderr"
  rc=$?
  [ $rc -eq 0 ] || fail "the second run quits with 0, got $rc: $(cat "$work/stderr")"
  [ "$(cat "$game/preload.txt")" = "preload false" ] || fail "preload.txt: $(cat "$game/preload.txt")"
  grep -qx 'engine: error \[Render\] Render: Effect preload pack header is truncated' "$work/stderr" ||
    fail "the second run did not read the recorded pack: $(cat "$work/stderr")"
  echo "second run: $(cat "$game/preload.txt")"
  ;;
shader_pack)
  # The sample game's shader pack ("e2e.qxfxpack", written by MakeE2EData) loads once, at the effect
  # start, and the run stays free of errors.
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 30 --trace Effects 2>"$work/stderr"
  rc=$?
  [ $rc -eq 2 ] || fail "a frame limit ends with 2, got $rc: $(cat "$work/stderr")"
  [ "$(grep -c '^engine: trace \[Effects\] Loading shader package ' "$work/stderr")" -eq 1 ] ||
    fail "e2e.qxfxpack did not load once: $(cat "$work/stderr")"
  grep -q '^engine: the run ended with 2: 0 errors, 0 warnings$' "$work/stderr" ||
    fail "the run with the pack logged: $(cat "$work/stderr")"
  ;;
errors_visible)
  # Each fault of the game data reaches stderr as a line with its category, and the closing line
  # counts it; the good game ends with no error at all.
  run_on_stderr() { "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 60 2>"$work/stderr"; }
  run_on_stderr
  grep -q '^engine: the run ended with 2: 0 errors, 0 warnings$' "$work/stderr" || fail "a good run: $(cat "$work/stderr")"
  cp "$game/_boot.lua" "$work/boot.lua"
  cp "$game/e2e.scene" "$work/e2e.scene"
  while IFS='|' read -r fault expected; do
    cp "$work/boot.lua" "$game/_boot.lua"
    cp "$work/e2e.scene" "$game/e2e.scene"
    case $fault in
    syntax) echo 'local x = = 1' >>"$game/_boot.lua" ;;
    callback) echo 'function EngineOnSceneOpenFinished() local x = nil x.y = 1 end' >>"$game/_boot.lua" ;;
    cut_scene) head -c "$(( $(stat -c %s "$work/e2e.scene") / 2 ))" "$work/e2e.scene" >"$game/e2e.scene" ;;
    esac
    run_on_stderr
    rc=$?
    [ $rc -eq 2 ] || fail "$fault: the run ends at its frame limit, got $rc"
    grep -q "$expected" "$work/stderr" || fail "$fault: no line '$expected' on stderr: $(cat "$work/stderr")"
    grep -Eq '^engine: the run ended with 2: [1-9][0-9]* errors?, ' "$work/stderr" ||
      fail "$fault: the closing line counts no error: $(cat "$work/stderr")"
  done <<'FAULTS'
syntax|^engine: error \[ScriptError\] @_boot.lua:[0-9]*: unexpected symbol near '='$
callback|^engine: error \[ScriptError\] .*attempt to index local 'x' (a nil value)$
cut_scene|^engine: error \[MetaStream\] .*exceed
FAULTS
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
vulkan_frame_dump)
  # The same run on each device, dumping the back buffer at two presents: the Vulkan device's
  # pictures (on Mesa's software driver) equal the recording device's, which holds clears and copies.
  export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json LP_NUM_THREADS=2
  for device in recording vulkan; do
    "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 30 --device $device \
      --frame-dump "5:$work/$device-5.png" --frame-dump "28:$work/$device-28.png" 2>"$work/stderr-$device"
    rc=$?
    [ $rc -eq 2 ] || fail "a frame limit ends with 2 on the $device device, got $rc: $(cat "$work/stderr-$device")"
    for present in 5 28; do
      [ "$(head -c 8 "$work/$device-$present.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
        fail "no PNG of present $present on the $device device"
    done
  done
  cmp -s "$work/recording-5.png" "$work/vulkan-5.png" || fail "present 5 differs between the devices"
  cmp -s "$work/recording-28.png" "$work/vulkan-28.png" || fail "present 28 differs between the devices"
  ;;
vulkan_road_frame)
  # The road's frame on the Vulkan device (Mesa's software driver): the camera E2ECam shows the
  # scene, so the frame is drawn from it and resolved into the back buffer, on a background colour of
  # the run's own (the preference, so the picture is not black); three software cursors of
  # "e2e_cursor.d3dtx" (opaque white) take a colour, a place inside the 640 x 360 back buffer and a
  # size of 48 each. Presents 30 and 90 show each cursor's square in its colour at its place, drawn
  # by the sample pack's programs, E2EMovie's quad in the movie colour where E2ECam sees it (its
  # edges within 2 pixels either way), and the agents (Hero's node at (320, 180), ANA's at (363,
  # 180)), white meshes lit by the first light of the frame's light table, E2ELight: at present 30
  # the light is red, ANA's cube and both halves of Hero's upright box are red, and the gap between
  # them and the place beside Hero's upper half are background; by present 90 the light has turned
  # blue and Hero's upper half has bent over to +x: ANA and Hero's lower half are blue, the place of
  # the upright upper half is background and the bent half is blue. Everything else but the agents'
  # boxes is the clear value (E2EViewport's rectangle is not looked at): the colour the recording
  # device's dump of the same run holds everywhere (that device keeps clears and copies and draws
  # nothing, so the agents' probes fail on its picture).
  export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json LP_NUM_THREADS=2
  add_road_frame_boot
  add_road_movie_boot
  add_road_agents_boot
  for device in recording vulkan; do
    rm -f "$game/cursors.txt" "$game/movie.txt" "$game/agents.txt"
    "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 100 --device $device --device-lockstep \
      --frame-dump "30:$work/$device-30.png" --frame-dump "90:$work/$device-90.png" 2>"$work/stderr-$device"
    rc=$?
    [ $rc -eq 2 ] || fail "a frame limit ends with 2 on the $device device, got $rc: $(cat "$work/stderr-$device")"
    ! grep -q "warning \[\|error \[" "$work/stderr-$device" || fail "the $device run logged: $(cat "$work/stderr-$device")"
    [ "$(wc -l <"$game/cursors.txt" 2>/dev/null)" = 3 ] || fail "the boot script did not record three cursors"
    [ "$(wc -l <"$game/movie.txt" 2>/dev/null)" = 2 ] || fail "the boot script did not record the movie quad"
    [ "$(wc -l <"$game/agents.txt" 2>/dev/null)" = 3 ] || fail "the boot script did not record the agents' boxes"
  done
  check="$(dirname "$0")/road_frame_check.py"
  mapfile -t squares <"$game/cursors.txt"
  mapfile -t movie <"$game/movie.txt"
  mapfile -t agents <"$game/agents.txt"
  red=255,0,0
  blue=0,0,255
  for present in 30 90; do
    background=$(python3 "$check" background "$work/recording-$present.png") ||
      fail "the recording device's present $present is not of one clear colour: $background"
    if [ $present = 30 ]; then
      probes=("probe=364,180,$red" "probe=320,170,$red" "probe=320,142,$red" "probe=342,170,background"
        "probe=305,158,background")
    else
      probes=("probe=364,180,$blue" "probe=320,170,$blue" "probe=320,142,background" "probe=305,158,$blue")
    fi
    verdict=$(python3 "$check" cursors "$work/vulkan-$present.png" "$background" "${squares[@]}" "${movie[@]}" \
      "${agents[@]}" "${probes[@]}") ||
      fail "the Vulkan device's present $present: $verdict (background $background, cursors ${squares[*]}, ${movie[*]}, ${agents[*]})"
    ! python3 "$check" cursors "$work/recording-$present.png" "$background" "${agents[@]}" "${probes[@]}" >/dev/null ||
      fail "the agents' probes of present $present hold on the recording device's picture, which draws nothing"
  done
  ;;
vulkan_window)
  # The Vulkan device in a real window on an X display of its own (xvfb-run): ten frames drawn from
  # the scene (the first two engine frames draw none, on every device) each present through a Vulkan
  # swap chain on the window's surface, every present reaching the window, while the game goes
  # fullscreen and back (the back buffers are resized, the window's swap chain made again and found
  # suboptimal once the window shrinks); the validation layer (enabled by the loader, its warnings
  # and errors written to a file) says nothing; and the frame dump still reads the back buffer,
  # whose picture is the recording device's.
  if ! command -v xvfb-run >/dev/null; then
    echo "SKIPPED ($case_name): xvfb-run is missing: scripts/setup.sh installs it (Debian's xvfb)"
    exit 77
  fi
  export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json LP_NUM_THREADS=2
  printf '%s\n' 'khronos_validation.report_flags = error,warn' \
    'khronos_validation.debug_action = VK_DBG_LAYER_ACTION_LOG_MSG' \
    "khronos_validation.log_filename = $work/validation.txt" >"$work/vk_layer_settings.txt"
  cat >>"$game/_boot.lua" <<'LUA'
ThreadStart(function()
  for i = 1, 2 do WaitForNextFrame() end
  FullScreen(true)
  for i = 1, 3 do WaitForNextFrame() end
  FullScreen(false)
end)
LUA
  run=("$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 12 --trace Render)
  VK_INSTANCE_LAYERS=VK_LAYER_KHRONOS_validation VK_LAYER_SETTINGS_PATH=$work SDL_VIDEODRIVER=x11 \
    on_own_display "${run[@]}" --device vulkan --window --frame-dump "10:$work/window-10.png" \
    2>"$work/stderr"
  rc=$?
  [ $rc -eq 2 ] || fail "a frame limit ends the window's run with 2, got $rc: $(cat "$work/stderr")"
  "${run[@]}" --frame-dump "10:$work/recording-10.png" 2>"$work/stderr-recording"
  rc=$?
  [ $rc -eq 2 ] || fail "the recording device's run ends with 2, got $rc: $(cat "$work/stderr-recording")"
  stopped='s/^engine: trace \[Render\] the render thread stopped: [0-9]* frames submitted, \([0-9]*\) drawn from a scene, \([0-9]*\) presented through the swap chain$/\1 \2/p'
  [ "$(sed -n "$stopped" "$work/stderr" | tail -n 1)" = "10 10" ] ||
    fail "ten frames drawn and presented in the window: $(cat "$work/stderr")"
  [ "$(sed -n "$stopped" "$work/stderr-recording" | tail -n 1)" = "10 10" ] ||
    fail "ten frames drawn and presented on the recording device: $(cat "$work/stderr-recording")"
  [ -e "$work/validation.txt" ] || fail "the validation layer did not run (no log file)"
  [ ! -s "$work/validation.txt" ] || fail "the validation layer reported: $(head -c 2000 "$work/validation.txt")"
  said=$(grep -E '^engine: (Vulkan device|no Vulkan|the Vulkan)' "$work/stderr")
  [ -z "$said" ] || fail "the device had something to say: $said"
  cmp -s "$work/recording-10.png" "$work/window-10.png" || fail "present 10 differs between the window and the recording device"
  ;;
device_parity)
  # The sample game on each device, both in lockstep, the recording device answering adapter
  # questions as the Vulkan adapter, with the device log on: the logs of the first 60 presented
  # frames (the calls in order, objects named in the order the log first names them, the answers of
  # polls, maps and support questions, the checksums of the bytes updates and maps wrote) are equal
  # line for line. 65 frames present at least 60 times.
  # The road frame's boot, so that frames draw (the scene through its camera, and the cursors).
  export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json LP_NUM_THREADS=2
  add_road_frame_boot
  for device in recording vulkan; do
    "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 65 --device $device --device-lockstep \
      --device-adapter vulkan --device-log "$work/$device.log" 2>"$work/stderr-$device"
    rc=$?
    [ $rc -eq 2 ] || fail "a frame limit ends with 2 on the $device device, got $rc: $(cat "$work/stderr-$device")"
    [ "$(grep -c '^frame ' "$work/$device.log")" -ge 60 ] || fail "the $device device logged fewer than 60 frames"
    sed '/^frame 61$/,$d' "$work/$device.log" >"$work/$device-60.log"
  done
  log=$work/vulkan-60.log
  grep -q '^Draw' "$log" || fail "no draw was logged"
  grep -q '^  made #[0-9]' "$log" || fail "no object is named by its creation index"
  grep -q '^CheckFormatSupport' "$log" || fail "no support question was logged"
  grep -q '^  wrote [0-9a-f]\{16\}$' "$log" || fail "no checksum of the bytes an update or map wrote was logged"
  grep -qE '^[A-Za-z0-9]+( .*)? #[0-9]+' "$log" || fail "no call names an object"
  diff "$work/recording-60.log" "$log" >"$work/diff" ||
    fail "the devices' logs differ: $(head -20 "$work/diff")"
  # Without a driver there are no adapter answers to take, and a log that cannot be written is
  # refused: both end the run at start with the reason.
  VK_ICD_FILENAMES=$work/no-driver.json "$engine" "${unattended[@]}" --frame-limit 3 --device-adapter vulkan \
    2>"$work/stderr"
  [ $? -eq 1 ] || fail "no Vulkan adapter to answer as ends with 1"
  grep -q "^engine: no Vulkan device to take adapter answers from" "$work/stderr" || fail "no reason: $(cat "$work/stderr")"
  "$engine" "${unattended[@]}" --frame-limit 3 --device-log "$work/no-folder/calls.log" 2>"$work/stderr"
  [ $? -eq 1 ] || fail "a device log that cannot be written ends with 1"
  grep -q "cannot write $work/no-folder/calls.log" "$work/stderr" || fail "no reason: $(cat "$work/stderr")"
  ;;
no_vulkan_device)
  # No driver for the loader to find: a fatal start-up error naming what was missing.
  VK_ICD_FILENAMES=$work/absent.json "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 30 \
    --device vulkan 2>"$work/stderr"
  rc=$?
  [ $rc -eq 1 ] || fail "no Vulkan device ends with 1, got $rc"
  grep -q "^engine: no Vulkan device: no Vulkan driver was found" "$work/stderr" || fail "no line names the missing driver: $(cat "$work/stderr")"
  [ ! -e "$game/out.txt" ] || fail "scripts ran after a fatal start-up error"
  "$engine" "${unattended[@]}" --device metal 2>"$work/stderr"
  [ $? -eq 1 ] || fail "an unknown device is a refused option"
  grep -q "recording or vulkan" "$work/stderr" || fail "the refusal does not name the devices"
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
  # engine's scene writer); asked to, it quits once the side scene is in and the chore has played.
  echo 'E2EQuitWhenDone = true' >>"$game/_boot.lua"
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 300
  rc=$?
  [ $rc -eq 0 ] || fail "the game quits with 0 once its scenes are in, got $rc"
  expect_boot_trace
  # Then the agents: both of e2e.scene found, a property read through Hero's sets, a move read back.
  expected=$'EngineOnScenePreOpen e2e.scene\ne2e()\nEngineOnSceneOpenFinished\nEngineOnSceneAddFinished\ne2e value 0'
  expected+=$'\nAgentFind Hero ANA\nAgentGetProperty true\nAgentGetPos 1 0 0\nLangGetCurLanguage english'
  # Then "wave.chore" played and waited on in a script thread: it leaves Hero's value at the end of
  # the wave, its controller is gone a frame later, and the wait took as many frames as waiting on
  # "wave.anm" played directly: eighteen. The frame after the play only clears the controller's
  # pending bit; fifteen steps of 1/30 s reach the half second but do not pass it, so a sixteenth
  # step reaches the end; the frame after that fires the end callbacks, which resume the thread.
  expected+=$'\nwave.chore e2e value 1\nwave.chore controller nil'
  trace=$(grep -v ' frames ' "$game/e2e.txt" 2>/dev/null)
  [ "$trace" = "$expected" ] || fail "scene trace: got"$'\n'"$(cat "$game/e2e.txt")"
  chore_frames=$(sed -n 's/^wave.chore frames //p' "$game/e2e.txt")
  anim_frames=$(sed -n 's/^wave.anm frames //p' "$game/e2e.txt")
  [ -n "$chore_frames" ] && [ "$chore_frames" = "$anim_frames" ] ||
    fail "the chore's wait took $chore_frames frames, the animation's $anim_frames"
  [ "$chore_frames" -eq 18 ] || fail "the chore's wait took $chore_frames frames, not 18"
  ;;
sound_disabled)
  # FMOD does not start: the sound system stays disabled and the game runs and quits as before, its
  # audio thread joined at shutdown.
  echo 'E2EQuitWhenDone = true' >>"$game/_boot.lua"
  VH_FMOD_FAIL=Studio::System::initialize "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 300 \
    2>"$work/stderr"
  rc=$?
  [ $rc -eq 0 ] || fail "a game without sound quits with 0 once its scenes are in, got $rc"
  expect_boot_trace
  grep -q "Sound" "$work/stderr" && fail "a disabled sound system shows nothing to the user"
  ;;
sound_capture)
  # The headless output mixes the engine clock's time: 90 frames of 1/30 s leave up to 3 s of 48 kHz
  # stereo float frames, in whole periods of 1024, written as a WAV at shutdown; they hold the sounds
  # of the open scene (its ambience, music and 3D sound: 220, 660 and 880 Hz). With FMOD's start
  # failing the file holds no frame. A file that cannot be written refuses the run.
  capture=$work/capture.wav
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 90 --sound-capture "$capture" 2>"$work/stderr"
  rc=$?
  [ $rc -eq 2 ] || fail "a frame limit ends with 2, got $rc"
  expect_boot_trace
  [ "$(head -c 4 "$capture" 2>/dev/null)" = RIFF ] || fail "no RIFF file at $capture"
  [ "$(od -An -tu2 -j20 -N4 "$capture" | xargs)" = "3 2" ] || fail "the capture is not stereo float"
  [ "$(od -An -tu4 -j24 -N4 "$capture" | xargs)" = 48000 ] || fail "the capture is not at 48 kHz"
  data=$(od -An -tu4 -j40 -N4 "$capture" | xargs)
  [ "$(stat -c %s "$capture")" -eq $((44 + data)) ] || fail "the header's size ($data) is not the file's"
  frames=$((data / 8))
  [ $((frames % 1024)) -eq 0 ] || fail "the capture holds $frames frames, not whole periods"
  # 90 frames of the step: 143999.86 output frames, of which the whole periods are 143360. The sound
  # output opens while the engine starts, which on a loaded machine may take a good part of a second
  # of those frames (seen: 8 frames); real time (the run takes a fraction of a second) would be far
  # less than the 2 s asked here.
  [ $frames -ge 98304 ] && [ $frames -le 143360 ] ||
    fail "the capture holds $frames frames, not the engine clock's 2 to 3 s (98304 to 143360)"
  measure=$(dirname "$engine")/SoundCaptureMeasure
  [ -x "$measure" ] || fail "no SoundCaptureMeasure beside the engine"
  for hz in 220 660 880; do
    "$measure" "$capture" --tone $hz | grep -q "^tone $hz first " || fail "the scene's $hz Hz is not in the capture"
  done

  rm -f "$capture" "$game/out.txt"
  VH_FMOD_FAIL=Studio::System::initialize "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 90 \
    --sound-capture "$capture" 2>"$work/stderr"
  rc=$?
  [ $rc -eq 2 ] || fail "without sound, a frame limit still ends with 2, got $rc"
  expect_boot_trace
  [ "$(stat -c %s "$capture" 2>/dev/null)" = 44 ] || fail "without sound, the capture is not an empty WAV"

  rm -f "$game/out.txt"
  "$engine" "${unattended[@]}" --sound-capture "$work/missing/capture.wav" 2>"$work/stderr"
  rc=$?
  [ $rc -eq 1 ] || fail "a capture that cannot be written is refused with 1, got $rc"
  grep -qF "engine: cannot write the sound capture $work/missing/capture.wav" "$work/stderr" ||
    fail "the refusal does not name the file: $(cat "$work/stderr")"
  [ ! -e "$game/out.txt" ] || fail "a refused capture ran the game"
  ;;
refused_bank)
  # A master bank the FMOD stand-in refuses: the game runs and quits as before, without the bank's
  # events, snapshots and buses, and stderr names the bank and why it was refused.
  echo 'E2EQuitWhenDone = true' >>"$game/_boot.lua"
  guid='{5a3d000a-e2e0-0000-0000-00000000000a}'
  while IFS='|' read -r label line reason; do
    printf 'VHBANK 1\nbus %s bus:/\n%s\n' "$guid" "$line" >"$game/Master Bank.bank"
    rm -f "$game/out.txt"
    "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 300 2>"$work/stderr"
    rc=$?
    [ $rc -eq 0 ] || fail "$label: the game quits with 0 once its scenes are in, got $rc"
    expect_boot_trace
    grep -qF "engine: error [Sound] the bank \"Master Bank.bank\" was not loaded: the bank manifest was refused: $reason" \
      "$work/stderr" || fail "$label: stderr does not name the bank and why: $(cat "$work/stderr")"
  done <<BANKS
bad GUID|event {5a3d-nonsense} 3000 event:/Music/Theme|line 3: bad GUID
bad length|event $guid 3s event:/Music/Theme|line 3: bad length
unknown line kind|vca $guid vca:/Other|line 3: unknown line kind "vca"
BANKS
  ;;
dialog_data)
  # The dialog step: MakeE2EData wrote e2e.dlog with the engine's dialog writer; loading it brings
  # its embedded line in, whose text (annotations left out) the boot script records.
  [ -f "$game/e2e.dlog" ] || fail "no e2e.dlog in the sample game"
  [ -f "$game/dialog_system_info.prop" ] || fail "no dialog_system_info.prop in the sample game"
  echo 'E2EDialogStep()' >>"$game/_boot.lua"
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 30
  rc=$?
  [ $rc -eq 2 ] || fail "a frame limit ends with 2, got $rc"
  grep -qx 'LangGetTextFromID Hello there.' "$game/e2e.txt" 2>/dev/null ||
    fail "the dialog's line: got"$'\n'"$(cat "$game/e2e.txt" 2>/dev/null)"
  ;;
dialog_run | dialog_run_from_project)
  # The linear dialog plays from a boot-script thread: the begin callback before DlgRun returns,
  # each node's begin with the dialog, its id, the run id and the count before it, the script's
  # global, the 0.5 s wait over 15 frames of 1/30 s, the run still found right after DlgWait
  # and gone a frame later, each node counted once in "all_dlg_state.prop". The variant switches
  # the dialog system on from the project script.
  if [ "$case_name" = dialog_run_from_project ]; then
    rm -f "$game/dialog_system_info.prop"
    echo 'DlgEnable20System()' >>"$game/_project.lua"
  fi
  echo 'E2ELinearDialogStep()' >>"$game/_boot.lua"
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 300
  rc=$?
  [ $rc -eq 0 ] || fail "the dialog run quits with 0, got $rc"
  trace=$(grep -E '^(DlgRun|node |DlgWait|a frame later)' "$game/e2e.txt" 2>/dev/null)
  show() { echo "$trace"; }
  [ "$(show | sed -n 1p)" = "DlgRun 1 DialogBegin first true" ] || fail "DlgRun: $(show)"
  id_re='dlg_id: [0-9]+'
  for n in 2 4 6; do
    show | sed -n ${n}p | grep -Eqx "node begin e2e_linear.dlog $id_re 1 0" || fail "node begin $n: $(show)"
    show | sed -n $((n + 1))p | grep -Eqx "node end e2e_linear.dlog $id_re 1 1" || fail "node end $n: $(show)"
  done
  show | sed -n 8p | grep -Eqx "node begin e2e_linear.dlog $id_re 1 0" || fail "the exit's begin: $(show)"
  [ "$(show | sed -n 2p | cut -d' ' -f4-5)" != "$(show | sed -n 4p | cut -d' ' -f4-5)" ] || fail "node ids repeat"
  wait_line=$(show | grep '^DlgWait over')
  [ "$(echo "$wait_line" | cut -d' ' -f3-6)" = "running true gX 1" ] || fail "after DlgWait: $wait_line"
  frames=$(echo "$wait_line" | awk '{print $NF}')
  [ "$frames" -ge 14 ] && [ "$frames" -le 16 ] || fail "the wait took $frames frames, not 15"
  [ "$(show | tail -1)" = "a frame later running false" ] || fail "a frame later: $(show)"
  grep -qx 'execution counts 1 1 1 1' "$game/e2e.txt" || fail "all_dlg_state.prop's counts: $(cat "$game/e2e.txt")"
  ;;
dialog_choice | dialog_choice_b)
  # The dialog with a choice plays from a boot-script thread: DialogBegin before DlgRun returns;
  # in the run's first frame S, C and W begin with count 0 and the choices are offered while C
  # runs (A alone, unless gAllowB shows B too); OnChoices selects the last one, which is taken in
  # the next frame (the choice's callback, then ChoicesChanged). A's exchange speaks its line for
  # the run, its chore node's wave.chore takes Hero's "e2e value" to 1; B's exchange has no chore
  # and plays an empty one. The run is over a frame after DlgWait; its nodes are counted once.
  echo 'E2EChoiceDialogStep()' >>"$game/_boot.lua"
  choice=A
  if [ "$case_name" = dialog_choice_b ]; then
    echo 'gAllowB = true' >>"$game/_boot.lua"
    choice=B
  fi
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 600
  rc=$?
  [ $rc -eq 0 ] || fail "the dialog with a choice quits with 0, got $rc"
  trace=$(grep '^choice run ' "$game/e2e.txt" 2>/dev/null | cut -d' ' -f3-)
  show() { echo "$trace"; }
  id_re='dlg_id: [0-9]+'
  show | sed -n 1p | grep -Eqx "DlgRun [0-9]+ DialogBegin first true" || fail "DlgRun: $(show)"
  first=$(show | sed -n 2p | cut -d' ' -f1)
  show | sed -n 2p | grep -Eqx "$first node begin $id_re 0" || fail "S's begin: $(show)"
  show | sed -n 3p | grep -Eqx "$first node begin $id_re 0" || fail "C's begin: $(show)"
  offered=1
  [ $choice = B ] && offered=2
  [ "$(show | sed -n 4p)" = "$first ChoicesAvailable true offered $offered" ] || fail "the offer inside C: $(show)"
  show | sed -n 5p | grep -Eqx "$first node begin $id_re 0" || fail "W's begin: $(show)"
  second=$((first + 1))
  show | sed -n 6p | grep -Eqx "$second choice taken $id_re 0 0" || fail "the taken choice: $(show)"
  [ "$(show | sed -n 7p)" = "$second ChoicesChanged true" ] || fail "ChoicesChanged: $(show)"
  show | grep -Eqx "[0-9]+ DialogEnd true" || fail "no DialogEnd: $(show)"
  after=$(show | grep '^after ')
  if [ $choice = A ]; then
    show | grep -qx 'subtitle Hello there. dialog true' || fail "A's line is not the run's: $(show)"
    # Fixed steps of 1/30 s land on the chore's end within a float's rounding.
    [ "${after% e2e value *}" = "after running false gResult A" ] || fail "after: $(show)"
    awk -v v="${after##* }" 'BEGIN { exit !(v > 0.9999 && v <= 1) }' || fail "CH's e2e value: $(show)"
  else
    [ "$after" = "after running false gResult B e2e value nil" ] || fail "after: $(show)"
  fi
  counted=8
  [ $choice = B ] && counted=7
  [ "$(show | tail -1)" = "counted nodes $counted" ] || fail "the counts: $(show)"
  ;;
dialog_run_from_callback)
  # The node-begin function starts the linear dialog again at the first node of each run: every
  # run so started waits for the next frame's dialog pass, so each frame begins one new run, and
  # frames go on until the thread that started the first run quits ten frames later.
  cat >>"$game/_boot.lua" <<'LUA'
function E2ERestartNodeBegin(dlg, node, instance, count)
  if gRestarted[instance] then return end
  gRestarted[instance] = true
  gRestarts = gRestarts + 1
  DlgRun("e2e_linear", "start")
end
E2EAfterScenes = function()
  DlgSetCallbackNodeBegin("E2ERestartNodeBegin", "all")
  ThreadStart(function()
    gRestarted = {}
    gRestarts = 0
    local first = GetFrameNumber()
    DlgRun("e2e_linear", "start")
    for _ = 1, 10 do WaitForNextFrame() end
    record("restarts", tostring(gRestarts), "frames", tostring(GetFrameNumber() - first))
    EngineQuit()
  end)
end
LUA
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 300
  rc=$?
  [ $rc -eq 0 ] || fail "the restarting dialog quits with 0, got $rc"
  line=$(grep '^restarts ' "$game/e2e.txt" 2>/dev/null)
  [ "$line" = "restarts 10 frames 10" ] || fail "restarts: $line"
  ;;
legacy_dialog)
  # The legacy dialog "Intro" of e2e_legacy.dlg with the legacy dialog system, in frames of 0.1 s:
  # the run's first update begins the dialog, its branch, the enter item E1 and its exchange; E1's
  # 20-byte line plays as timed text for 1.5 s; the next update ends the item and offers the two
  # choices; selecting the second (C2) begins its item and exchange at once; its line over, the
  # next update ends the item and the branch and stops the dialog (C2 exits it): the stop wakes the
  # waiting thread, and the same update then deletes the instance and ends the dialog. A frame
  # later nothing runs, and the items' run-time states are those under the item kind's default set.
  # Every callback names dialog 1.
  cp "$game/e2e_legacy_dialog_system_info.prop" "$game/dialog_system_info.prop" || fail "no legacy dialog system switch"
  echo 'E2ELegacyDialogStep()' >>"$game/_boot.lua"
  "$engine" "${unattended[@]}" --fixed-step 0.1 --frame-limit 200 2>"$work/stderr"
  rc=$?
  [ $rc -eq 0 ] || fail "the legacy dialog quits with 0, got $rc: $(cat "$work/stderr")"
  grep '^legacy ' "$game/e2e.txt" 2>/dev/null | cut -d' ' -f2- >"$work/trace"
  for event in DlgBegin BranchBegin ItemBegin ExchangeBegin ExchangeEnd ItemEnd NewChoice; do
    echo "~ [0-9]+ $event 1"
  done >"$work/expected"
  {
    echo '~ [0-9]+ DialogGetNumChoices 2'
    echo '~ [0-9]+ ItemBegin 1'
    echo '~ [0-9]+ ExchangeBegin 1'
    echo '~ [0-9]+ DialogSelectChoice 2 returned'
    for event in ExchangeEnd ItemEnd BranchEnd; do echo "~ [0-9]+ $event 1"; done
    echo '~ [0-9]+ resumed'
    echo '~ [0-9]+ DlgEnd 1'
    echo '~ [0-9]+ a frame later running false'
    # The items' run-time states left (C2's and E1's) both have the item kind's default set as parent.
    echo '~ [0-9]+ item states 2 with the default parent 2'
  } >>"$work/expected"
  expect_trace "$work/trace" <"$work/expected"
  # The frames of the trace's lines, and the steps between them that the timing decides. A line of
  # 1.5 s ends 17 frames of 0.1 s after its exchange begins: in frame 0 the exchange begins and the
  # timed text's update plays the line's controller; frame 1 only clears its pending play; frames 2
  # to 16 advance it fifteen times (0.1 summed fifteen times in float comes just above 1.5), so its
  # end is reached in frame 16; frame 17 fires its end callbacks and completes it, and that frame's
  # timed-text update, woken by the completion, ends the exchange.
  mapfile -t at < <(cut -d' ' -f1 "$work/trace")
  same() { for i in "$@"; do [ "${at[$i]}" -eq "${at[$1]}" ] || fail "lines $1 and $i are not one frame: $(cat "$work/trace")"; done; }
  within() { local d=$((at[$2] - at[$1])); [ $d -ge "$3" ] && [ $d -le "$4" ] || fail "lines $1 to $2 took $d frames, not $3 to $4: $(cat "$work/trace")"; }
  same 0 1 2 3
  within 3 4 17 17
  within 4 5 1 1
  same 5 6 7 8 9 10
  within 10 11 17 17
  within 11 12 1 1
  same 12 13 14 15
  within 15 16 1 1
  same 16 17
  ;;
line)
  # The line step: ANA speaks "intro_line.chore" (line 2101249 of the dialog's database, 2.5 s).
  # Its subtitle begins its sequence, is created with the line's text, prefix, comments, id, no
  # dialog instance (played by a script, not a dialog) and the chore's length, is destroyed and ends
  # the sequence, each once and in that order, before the thread goes on; the scenes still load.
  [ -f "$game/intro_line.chore" ] || fail "no intro_line.chore in the sample game"
  echo 'E2ELineStep()' >>"$game/_boot.lua"
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 300 2>"$work/stderr"
  rc=$?
  [ $rc -eq 0 ] || fail "the line step quits with 0, got $rc"
  expect_boot_trace
  trace=$(grep -E '^(subtitle|line over)' "$game/e2e.txt" 2>/dev/null)
  expected=$'subtitle begin\nsubtitle create Hello there. ANA smiles 2101249 nil 2.5\nsubtitle destroy true'
  expected+=$'\nsubtitle end\nline over'
  [ "$trace" = "$expected" ] || fail "the line's subtitle: got"$'\n'"$trace"
  grep -qx 'AgentFind Hero ANA' "$game/e2e.txt" || fail "the scenes' agents: $(cat "$game/e2e.txt")"
  grep -q "LipSync2" "$work/stderr" && fail "a line without lip sync 2 names no LipSync2 record"
  ;;
subtitle_text2)
  # The line's subtitle on the markup text agent Subtitles (the boot script's own choice): glyphs of
  # vertex format 11 (24 bytes a vertex) on its (0, 0, 128) background, drawn after the post
  # effects.
  subtitle_picture_case Subtitles 24 0,0,128
  ;;
walking)
  # The walk step: the scene's own agent names e2e.wbox (a 6 x 6 floor with a 2 x 2 hole) in the
  # scene's "Walk Boxes"; Hero walks from (1, 0, 3) to (5, 0, 3) with PathAgentToAndWait. The path reaches
  # its goal, Hero ends within 0.01 of it, every point of the path at 0.25 steps is on the walk
  # boxes, and the path goes round the hole (longer than the straight 4). Then the navigation camera
  # E2ENavCam (mode 3, orbiting Hero) becomes current, moves and settles within 60 frames.
  [ -f "$game/e2e.wbox" ] || fail "no e2e.wbox in the sample game"
  echo 'E2EWalkStep()' >>"$game/_boot.lua"
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 600
  rc=$?
  [ $rc -eq 0 ] || fail "the walk step quits with 0, got $rc"
  trace=$(grep -E '^(walk (reaches|ends|samples|longer)|navcam )' "$game/e2e.txt" 2>/dev/null)
  expected=$'walk reaches true\nwalk ends near goal true\nwalk samples valid true\nwalk longer than straight true'
  expected+=$'\nnavcam moved true\nnavcam settles within 60 frames true'
  [ "$trace" = "$expected" ] || fail "the walk: got"$'\n'"$(cat "$game/e2e.txt" 2>/dev/null)"
  ;;
no_home)
  env -i "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 10
  rc=$?
  [ $rc -eq 2 ] || fail "a run without HOME ends as any other, got $rc"
  expect_boot_trace
  ;;
save_load)
  # The save step: after the scenes, Hero and ANA move to (2, 0, 3), the game logic records "e2e
  # saved", SaveGame("e2e") writes e2e.bundle in the user folder and LoadGame loads it. The restarted
  # boot script ("loaded" true) opens the scene again without the scene step's move, finds Hero and
  # ANA where the save left them, the key, and the bundle's record and sets, and quits. SaveGame
  # answers once the bundle is written: nothing is being saved after it. Hero, who carries a mover
  # since the chore, stands where the save left him from the scene's open on. The chore's thread
  # runs beside the step: its lines are left out.
  echo 'E2ESaveStep()' >>"$game/_boot.lua"
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 300
  rc=$?
  [ $rc -eq 0 ] || fail "the loaded game quits with 0, got $rc"
  [ "$(cat "$game/out.txt" 2>/dev/null)" = $'project\nboot\nloaded false\nboot\nloaded true' ] ||
    fail "out.txt: $(cat "$game/out.txt" 2>/dev/null)"
  grep -v -E '^wave\.' "$game/e2e.txt" >"$work/trace" 2>/dev/null
  { scene_step_trace '1 0 0'; save_step_trace; scene_step_trace '2 0 3'; loaded_step_trace 6; } >"$work/expected"
  expect_trace "$work/trace" <"$work/expected"
  [ -n "$(find "$HOME" -name e2e.bundle)" ] || fail "no e2e.bundle under HOME"
  # Offline (the default), the run keeps its session log and uploads nothing.
  [ -n "$(find "$HOME" -name 'session_*.estore')" ] || fail "no session log under HOME"
  ;;
road)
  # The whole road in one run, each step after the one before: the boot, the scenes (Hero put at
  # (1, 0, 0)), the chore, the dialog with its choice (A, the one offered) whose exchange speaks its
  # line with the four subtitle callbacks of the line step, and the save: Hero and ANA at (2, 0, 3),
  # "e2e saved", SaveGame, IsSaving and LoadGame; the loaded game's boot opens the scenes without the
  # move and records what the save left, and quits. Before the chore, the texture "e2e.d3dtx" (written
  # by MakeE2EData with the texture's writer) loads, and the render thread streams its three mips to
  # the device (the texture's trace on stderr); then the mesh "e2e.d3dmesh" (written with the mesh's
  # writer) loads, its buffers made from the file, with its material set "e2e_material.prop" holding
  # the material data written by the engine (the mesh's trace). e2e.txt is every step's lines and
  # nothing else; the game quits within the frame limit that scripts/play.sh plays the road with
  # by default.
  #
  # The run records which effect programs its draws used (a preload pack in the user folder, under
  # the scene's base name); a second run of the road preloads that pack. Every program the frames ask
  # for is in the sample game's shader pack: the effects' trace names each one missing.
  play_frames=$(sed -n 's/^frames=\${1:-\([0-9]*\)}$/\1/p' "$(dirname "$0")/../../scripts/play.sh")
  [ -n "$play_frames" ] || fail "no default frame limit in scripts/play.sh"
  cp "$game/_boot.lua" "$work/boot.lua"
  echo 'E2ERoadStep()' >>"$game/_boot.lua"
  echo 'RenderBeginEffectPreloadRecording("e2e.scene")' >>"$game/_boot.lua"
  # The loader's record of the libraries the run opened: libcurl is opened by the first transfer.
  LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/libs" \
    "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit "$play_frames" \
    --trace Texture,Render,Mesh,Effects --dump-frame-graph 60 2>"$work/stderr"
  rc=$?
  [ $rc -eq 0 ] || fail "the road quits with 0 within $play_frames frames, got $rc: $(cat "$work/stderr")"
  [ "$(cat "$game/out.txt" 2>/dev/null)" = $'project\nboot\nloaded false\nboot\nloaded true' ] ||
    fail "out.txt: $(cat "$game/out.txt" 2>/dev/null)"
  node='dlg_id: [0-9]+'
  {
    scene_step_trace '1 0 0'
    echo '= texture true'
    echo '= mesh true'
    chore_step_trace
    # In the run's first frame S, C (offering A alone) and W begin; A is taken in the next; its
    # exchange EA speaks the line for the run (told first to the callback set for the exchange
    # kind, then to the one for every node); its chore node, script, jump and the exit follow.
    echo '~ choice run DlgRun [0-9]+ DialogBegin first true'
    for _ in S C; do echo "~ choice run 0 node begin $node 0"; done
    echo '= choice run 0 ChoicesAvailable true offered 1'
    echo "~ choice run 0 node begin $node 0"
    echo "~ choice run 1 choice taken $node 0 0"
    echo '= choice run 1 ChoicesChanged true'
    echo "~ choice run 1 Exchange node begin $node"
    echo "~ choice run 1 node begin $node 0"
    echo '= subtitle begin'
    echo '~ subtitle create Hello there\. ANA smiles 2101249 [0-9]+ 2\.5'
    echo '= choice run subtitle Hello there. dialog true'
    printf '= %s\n' 'subtitle destroy true' 'subtitle end'
    for _ in CH SA J X; do echo "~ choice run [0-9]+ node begin $node 0"; done
    echo '~ choice run [0-9]+ DialogEnd true'
    # Fixed steps of 1/30 s land on the chore's end within a float's rounding.
    echo '~ choice run after running false gResult A e2e value (1|0\.9999[0-9]*)'
    echo '= choice run counted nodes 8'
    save_step_trace
    scene_step_trace '2 0 3'
    loaded_step_trace 8 dialog
  } >"$work/expected"
  expect_trace "$game/e2e.txt" <"$work/expected"
  # The line's subtitle belongs to the run.
  run=$(sed -n 's/^choice run DlgRun \([0-9]*\) .*/\1/p' "$game/e2e.txt")
  grep -qx "subtitle create Hello there. ANA smiles 2101249 $run 2.5" "$game/e2e.txt" ||
    fail "the line's subtitle is not the run's ($run)"
  ! grep -q "warning \[\|error \[" "$work/stderr" || fail "the road logged: $(cat "$work/stderr")"
  grep -qx "engine: trace \[Texture\] e2e streamed: 3 of 3 surfaces on the device" "$work/stderr" ||
    fail "e2e.d3dtx did not stream to the device: $(cat "$work/stderr")"
  grep -qx "engine: trace \[Mesh\] e2e read with 1 of 1 material sets holding material data" "$work/stderr" ||
    fail "e2e.d3dmesh did not load with its material set: $(cat "$work/stderr")"
  # One graph per frame: every frame built from a scene drew into the back buffer and presented through
  # the swap chain before the render thread stopped, and frames without one did not.
  presents=$(sed -n 's/^engine: trace \[Render\] the render thread stopped: \([0-9]*\) frames submitted, \([0-9]*\) drawn from a scene, \([0-9]*\) presented through the swap chain$/\1 \2 \3/p' "$work/stderr" | tail -n 1)
  read -r submitted drawn presented <<<"$presents"
  [ -n "$presents" ] && [ "$drawn" -gt 0 ] && [ "$submitted" -ge "$drawn" ] && [ "$drawn" = "$presented" ] ||
    fail "frames drawn from a scene and presented frames differ ($presents): $(cat "$work/stderr")"
  # Frame 60's graph is its golden dump.
  diff -u "$(dirname "$0")/../render/golden/road_frame60.txt" "$game/frame_graph_60.txt" >"$work/frame60.diff" ||
    fail "frame 60's graph differs from its golden dump: $(cat "$work/frame60.diff")"
  [ -n "$(find "$HOME" -name e2e.bundle)" ] || fail "no e2e.bundle under HOME"
  # Offline, the road makes no connection: no transfer opened libcurl, no cloud location committed.
  ls "$work"/libs.* >/dev/null 2>&1 || fail "the loader wrote no record of the libraries"
  ! grep -q "libcurl" "$work"/libs.* || fail "the road opened libcurl"
  [ -z "$(find "$HOME" -name '*.mft')" ] || fail "the road committed a cloud location"
  # The sample game's shader pack loads once and answers every program the frames asked for.
  missing=$(sed -n 's/^engine: trace \[Effects\] Missing effect program //p' "$work/stderr")
  [ -z "$missing" ] || fail "the sample game's shader pack lacks programs the road asked for:"$'\n'"$missing"
  [ "$(grep -c '^engine: trace \[Effects\] Loading shader package ' "$work/stderr")" -eq 1 ] ||
    fail "the shader pack did not load once: $(cat "$work/stderr")"
  # The recorded pack: in the user folder only; its entries (the last 44 bytes each: effect type and
  # feature words first) name programs the run made.
  pack=$(find "$HOME" -name 'e2e_*.qxfxpreloadpack')
  [ "$(echo "$pack" | grep -c .)" -eq 1 ] || fail "not one recorded preload pack under HOME: $pack"
  [ -z "$(find "$game" -name '*.qxfxpreloadpack')" ] || fail "the recording wrote into the game folder"
  entries=$(od -An -tu4 -j4 -N4 "$pack" | tr -d ' ')
  [ "${entries:-0}" -gt 0 ] || fail "the recorded pack $pack lists no program"
  made=$(sed -n 's/^engine: trace \[Effects\] Created effect program [^ ]*: \(type [0-9]* features [0-9A-F ]*\) quality .*/\1/p' \
    "$work/stderr")
  while read -r type w0 w1 w2 _; do
    used=$(printf 'type %d features %s %s %s' "0x$type" "${w0^^}" "${w1^^}" "${w2^^}")
    grep -qxF "$used" <<<"$made" || fail "the recorded pack names $used, which the run did not make:"$'\n'"$made"
  done < <(od -An -v -tx4 -w44 -j $(($(stat -c %s "$pack") - 44 * entries)) "$pack")
  # The next run preloads the recorded pack, its programs all in the shader pack, and quits with 0.
  cp "$work/boot.lua" "$game/_boot.lua"
  echo 'E2ERoadStep()' >>"$game/_boot.lua"
  echo 'if not loaded then RenderEffectPreloadPackage("e2e.scene", 0, "normal", true) end' >>"$game/_boot.lua"
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit "$play_frames" --trace Render,Effects \
    2>"$work/stderr2"
  rc=$?
  [ $rc -eq 0 ] || fail "the road preloading its effects quits with 0, got $rc: $(cat "$work/stderr2")"
  ! grep -q "warning \[\|error \[" "$work/stderr2" || fail "the preloading road logged: $(cat "$work/stderr2")"
  grep -q "^engine: trace \[Render\] Preloading $entries in pack " "$work/stderr2" ||
    fail "the second run did not preload $pack: $(cat "$work/stderr2")"
  ;;
road_voice)
  # The road with its sound captured: ANA's line speaks its voice ("2101249.wav", half a second of
  # 440 Hz). The channel trace on stderr names one voice channel (id 0 or more) that starts and is
  # stopped by the end of the run; the capture holds 440 Hz for half a second, without a gap, inside
  # the line (the subtitle sequence's callbacks record the engine time of its begin and end; the
  # capture starts when the sound output opens, which with the scene's sound files to load comes up
  # to half a second after the engine clock's start), and nowhere else; the scene's own sounds (other
  # pitches) play beside it. With FMOD's start failing the road still quits with 0, silent.
  measure=$(dirname "$engine")/SoundCaptureMeasure
  [ -x "$measure" ] || fail "no SoundCaptureMeasure beside the engine"
  cat >>"$game/_boot.lua" <<'LUA'
E2ERoadStep()
local roadLineBegin, roadLineEnd = E2ELineBegin, E2ELineEnd
function E2ELineBegin(id) roadLineBegin(id) record("voice line begins", tostring(GetTotalTime())) end
function E2ELineEnd(id) roadLineEnd(id) record("voice line ends", tostring(GetTotalTime())) end
LUA
  play_frames=$(sed -n 's/^frames=\${1:-\([0-9]*\)}$/\1/p' "$(dirname "$0")/../../scripts/play.sh")
  capture=$work/capture.wav
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit "$play_frames" --sound-capture "$capture" \
    2>"$work/stderr"
  rc=$?
  [ $rc -eq 0 ] || fail "the road with its sound captured quits with 0, got $rc: $(cat "$work/stderr")"
  ! grep -q "warning \[\|error \[" "$work/stderr" || fail "the road logged: $(cat "$work/stderr")"
  voice=$(sed -n 's/^engine: trace \[SoundChannel\] channel \([0-9]*\) starts .* (voice)$/\1/p' "$work/stderr")
  [ "$(echo "$voice" | grep -c .)" -eq 1 ] || fail "not one voice channel started: $(cat "$work/stderr")"
  grep -qx "engine: trace \[SoundChannel\] channel $voice stopped" "$work/stderr" ||
    fail "voice channel $voice was not stopped: $(cat "$work/stderr")"
  begin=$(sed -n 's/^voice line begins //p' "$game/e2e.txt")
  end=$(sed -n 's/^voice line ends //p' "$game/e2e.txt")
  [ -n "$begin" ] && [ -n "$end" ] || fail "the line's begin and end were not recorded: $(cat "$game/e2e.txt")"
  measured=$("$measure" "$capture" --tone 440) || fail "the capture cannot be measured"
  read -r _ _ _ first _ last _ gaps _ level <<<"$measured"
  # Half a second of 440 Hz at the voice's level (amplitude 0.4, so that the road's four tones stay
  # under full scale), inside the line: from its begin (less the capture's late start, at most
  # 0.6 s) to its end, measured to the 10 ms of the tone's windows.
  awk -v b="$begin" -v e="$end" -v f="$first" -v l="$last" -v g="$gaps" -v a="$level" 'BEGIN {
      ok = f != "" && f >= b - 0.6 && f <= b + 0.2 && l <= e && l - f >= 0.48 && l - f <= 0.52 && g == 0 &&
           a >= 0.37 && a <= 0.43
      exit ok ? 0 : 1 }' ||
    fail "the capture ($measured) is not the voice inside the line ($begin to $end)"

  rm -f "$capture" "$game/e2e.txt" "$game/out.txt"
  rm -rf "$HOME"/*
  VH_FMOD_FAIL=Studio::System::initialize "$engine" "${unattended[@]}" --fixed-step 0.0333333 \
    --frame-limit "$play_frames" --sound-capture "$capture" 2>"$work/stderr"
  rc=$?
  [ $rc -eq 0 ] || fail "without sound the road still quits with 0, got $rc: $(cat "$work/stderr")"
  grep -q '^voice line ends ' "$game/e2e.txt" || fail "without sound the line did not run: $(cat "$game/e2e.txt")"
  ! grep -q 'trace \[SoundChannel\]' "$work/stderr" || fail "without sound a channel started: $(cat "$work/stderr")"
  [ "$("$measure" "$capture" | cut -d' ' -f5-)" = "audible none" ] || fail "without sound the capture is not silent"
  ;;
scene_sound)
  # The scene's sounds captured: "e2e.scene" plays an ambience (220 Hz), music (660 Hz) and a 3D
  # sound (880 Hz), each heard from the first frames (the capture starts when the sound output opens,
  # up to a few frames after the engine clock's start). Once the chore step is over the boot script
  # opens "e2e_music.scene" in place of the open scenes; its music agent asks for the same music,
  # which goes on without a gap (no window of it below half its level) until the engine quits, a
  # second and a half later, with 0. The ambience and the 3D sound end with their scene (a stop lets
  # the pass playing end: at most the second of their file).
  measure=$(dirname "$engine")/SoundCaptureMeasure
  [ -x "$measure" ] || fail "no SoundCaptureMeasure beside the engine"
  echo 'E2ESoundStep()' >>"$game/_boot.lua"
  capture=$work/capture.wav
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 300 --sound-capture "$capture" 2>"$work/stderr"
  rc=$?
  [ $rc -eq 0 ] || fail "the scene sound run quits with 0, got $rc: $(cat "$work/stderr")"
  ! grep -q "warning \[\|error \[" "$work/stderr" || fail "the run logged: $(cat "$work/stderr")"
  change=$(sed -n 's/^scene change //p' "$game/e2e.txt")
  opened=$(sed -n 's/^e2e_music.scene open //p' "$game/e2e.txt")
  [ -n "$change" ] && [ -n "$opened" ] || fail "the second scene did not open: $(cat "$game/e2e.txt")"
  grep -qx 'e2e_music()' "$game/e2e.txt" || fail "the second scene's script did not run: $(cat "$game/e2e.txt")"
  for hz in 220 660 880; do
    tone=$("$measure" "$capture" --tone $hz) || fail "the capture cannot be measured"
    read -r _ _ _ first _ last _ gaps _ level <<<"$tone"
    [ -n "$first" ] || fail "$hz Hz is not heard: $tone"
    # From the first frames; no gap while it plays; the scene's level (0.15 of full scale, so that
    # with the voice the road stays under it), less a 3D roll-off.
    awk -v f="$first" -v g="$gaps" -v a="$level" 'BEGIN { exit f <= 0.4 && g == 0 && a >= 0.1 && a <= 0.16 ? 0 : 1 }' ||
      fail "$hz Hz is not heard from the first frames without a gap: $tone"
    case $hz in
    660)
      # The music plays on through the change until the engine quits.
      awk -v c="$change" -v l="$last" 'BEGIN { exit l >= c + 1.2 ? 0 : 1 }' ||
        fail "the music did not play on after the scene change at $change: $tone" ;;
    *)
      awk -v c="$change" -v o="$opened" -v l="$last" 'BEGIN { exit l >= c - 0.3 && l <= o + 1.1 ? 0 : 1 }' ||
        fail "$hz Hz did not end with its scene (change at $change, open at $opened): $tone" ;;
    esac
  done
  ;;
corrupt_save)
  # A save whose record ("default.save") is spoilt: the length of its first text (the script to
  # restart) is made to claim more bytes than the file holds. Loading it is refused as any failed
  # load is: LoadGame answers false, nothing is torn down or restarted, the game goes on (its thread
  # still runs frames later and quits with 0), and stderr names the bundle.
  echo 'E2ECorruptSaveStep()' >>"$game/_boot.lua"
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 300
  rc=$?
  [ $rc -eq 0 ] || fail "the saving run quits with 0, got $rc"
  grep -q '^SaveGame corrupt.bundle$' "$game/e2e.txt" || fail "no save: $(cat "$game/e2e.txt")"
  bundle=$(find "$HOME" -name corrupt.bundle | head -1)
  [ -n "$bundle" ] || fail "no corrupt.bundle under HOME"
  offset=$(grep -obUa '_boot\.lua' "$bundle" | head -1 | cut -d: -f1)
  [ -n "$offset" ] || fail "the save names no script"
  printf '\377\377\377\177' | dd of="$bundle" bs=1 seek=$((offset - 4)) conv=notrunc 2>/dev/null
  rm -f "$game/out.txt" "$game/e2e.txt"
  echo 'E2ECorruptLoad = true' >>"$game/_boot.lua"
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 60 2>"$work/stderr"
  rc=$?
  [ $rc -eq 0 ] || fail "the game goes on after a refused load and quits with 0, got $rc: $(cat "$work/stderr")"
  expect_boot_trace
  grep -q '^LoadGame corrupt.bundle false$' "$game/e2e.txt" || fail "no refused load: $(cat "$game/e2e.txt")"
  grep -q '^the game goes on$' "$game/e2e.txt" || fail "the game did not go on: $(cat "$game/e2e.txt")"
  ! grep -q '^restarted$' "$game/e2e.txt" || fail "a corrupt save restarted the game"
  grep -q '^engine: error \[SaveLoadManager\].*corrupt\.bundle' "$work/stderr" ||
    fail "stderr does not name the bundle: $(cat "$work/stderr")"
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
  # An unknown option is followed by the options the engine takes.
  grep -q "^  --frame-limit N " "$work/stderr" || fail "an unknown option does not list the options"
  ;;
help)
  "$engine" --data "$game" --lock-file "$lock" --help >"$work/stdout" 2>"$work/stderr"
  rc=$?
  [ $rc -eq 0 ] || fail "--help ends with 0, got $rc"
  for option in --data --fixed-step --frame-limit --time-limit --watchdog --lock-file --fail-device --help; do
    [ "$(grep -c -- "^  $option " "$work/stdout")" -eq 1 ] || fail "--help does not list $option on a line of its own"
  done
  [ ! -s "$work/stderr" ] || fail "--help wrote to stderr"
  [ ! -e "$game/out.txt" ] || fail "--help ran the game"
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
stuck_script)
  # A script that never returns (also one that catches its stop with pcall, and one in a script
  # thread) is stopped by a termination signal, the time limit and the watchdog, each within a
  # second or two, and the run ends with the stopper's code.
  mark='local o = io.open("out.txt", "a") o:write("stuck\n") o:close()'
  while IFS='|' read -r stopper expected_rc body; do
    rm -f "$game/out.txt"
    echo "$mark $body" >"$game/_boot.lua"
    case $stopper in
    sigterm)
      "$engine" "${unattended[@]}" 2>"$work/stderr" &
      pid=$!
      for _ in $(seq 100); do grep -q '^stuck$' "$game/out.txt" 2>/dev/null && break; sleep 0.1; done
      sleep 0.5
      start=$(date +%s%N)
      kill -TERM "$pid"
      wait "$pid"
      rc=$?
      limit_ms=3000
      ;;
    time_limit)
      start=$(date +%s%N)
      "$engine" "${unattended[@]}" --time-limit 2 2>"$work/stderr"
      rc=$?
      limit_ms=5000
      ;;
    watchdog)
      start=$(date +%s%N)
      "$engine" --data "$game" --lock-file "$lock" --fixed-step 0.0333333 --watchdog 2 2>"$work/stderr"
      rc=$?
      limit_ms=7000
      ;;
    esac
    took_ms=$(( ($(date +%s%N) - start) / 1000000 ))
    [ $rc -eq "$expected_rc" ] || fail "$stopper ($body): ends with $expected_rc, got $rc: $(cat "$work/stderr")"
    [ "$took_ms" -lt "$limit_ms" ] || fail "$stopper ($body): took $took_ms ms"
    grep -q '^engine: error \[ScriptError\] .*script stopped: ' "$work/stderr" ||
      fail "$stopper ($body): the stop is not reported: $(cat "$work/stderr")"
  done <<'STUCK'
sigterm|0|while true do end
sigterm|0|while true do pcall(function() while true do end end) end
sigterm|0|ThreadStart(function() while true do end end)
time_limit|2|while true do end
time_limit|2|ThreadStart(function() while true do pcall(function() while true do end end) end end)
watchdog|3|while true do pcall(function() while true do end end) end
STUCK
  ;;
os_exit)
  # os.exit ends the run through the engine's own quit (the shutdown callback runs, preferences are
  # saved) with the code asked, from the boot script and from a script thread.
  cp "$game/_boot.lua" "$work/boot.lua"
  while IFS='|' read -r call expected_rc; do
    rm -f "$game/exit.txt"
    cp "$work/boot.lua" "$game/_boot.lua"
    cat >>"$game/_boot.lua" <<LUA
function OnShutdown() local f = io.open("exit.txt", "a") f:write("shutdown\n") f:close() end
RegisterShutdownCallback("OnShutdown")
$call
LUA
    timeout 15 "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 300 2>"$work/stderr"
    rc=$?
    [ $rc -eq "$expected_rc" ] || fail "$call ends with $expected_rc, got $rc: $(cat "$work/stderr")"
    [ "$(cat "$game/exit.txt" 2>/dev/null)" = shutdown ] || fail "$call: the shutdown callback did not run"
  done <<'CALLS'
os.exit(5)|5
os.exit(false)|1
os.exit(true)|0
os.exit()|0
ThreadStart(function() Yield() os.exit(7) end)|7
CALLS
  ;;
binary_load)
  # Chunks from scripts load as text only: load, loadstring and load with a reader refuse what
  # string.dump made (whose instructions Lua never verifies), and still load source text.
  cat >>"$game/_boot.lua" <<'LUA'
local bin = string.dump(function() return 42 end)
local function once(s) local done = false return function() if done then return nil end done = true return s end end
local results = {}
for _, loaded in ipairs({{load(bin)}, {loadstring(bin)}, {load(once(bin))}, {load(bin, "bin", "b")}}) do
  results[#results + 1] = tostring(loaded[1]) .. (tostring(loaded[2]):find("binary") and "+binary" or "")
end
results[#results + 1] = load("return 42")() + loadstring("return 1")() + load(once("return 2"))()
local f = io.open("load.txt", "w") f:write(table.concat(results, " "), "\n") f:close()
LUA
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 10 2>"$work/stderr"
  rc=$?
  [ $rc -eq 2 ] || fail "the run ends at its frame limit, got $rc: $(cat "$work/stderr")"
  [ "$(cat "$game/load.txt" 2>/dev/null)" = "nil+binary nil+binary nil+binary nil+binary 45" ] ||
    fail "binary chunks: got '$(cat "$game/load.txt" 2>/dev/null)' $(cat "$work/stderr")"
  ;;
bad_chunk)
  # A precompiled script file whose last count (upvalue names) claims more names than the function
  # has upvalues is refused before Lua reads it; the run goes on. A first run writes the file (the
  # game folder is listed when the engine starts), a second loads it.
  cp "$game/_boot.lua" "$work/boot.lua"
  cat >>"$game/_boot.lua" <<'LUA'
local dumped = string.dump(function() end)
local bad = dumped:sub(1, -5) .. string.char(1, 0, 0, 0) .. string.char(2, 0, 0, 0, 0, 0, 0, 0) .. "u\0"
local f = io.open("bad.lua", "wb") f:write(bad) f:close()
LUA
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 2 2>/dev/null
  [ -s "$game/bad.lua" ] || fail "the bad chunk was not written"
  cp "$work/boot.lua" "$game/_boot.lua"
  cat >>"$game/_boot.lua" <<'LUA'
local ok = pcall(dofile, "bad.lua")
local r = io.open("chunk.txt", "w") r:write(tostring(ok), "\n") r:close()
LUA
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 10 2>"$work/stderr"
  rc=$?
  [ $rc -eq 2 ] || fail "the run ends at its frame limit, got $rc: $(cat "$work/stderr")"
  [ "$(cat "$game/chunk.txt" 2>/dev/null)" = false ] || fail "the bad chunk ran"
  grep -q '^engine: error \[ScriptError\] bad.lua: bad precompiled chunk: more upvalue names than upvalues$' \
    "$work/stderr" || fail "the refusal is not reported: $(cat "$work/stderr")"
  ;;
registry)
  # A script that would overwrite the engine's numbered registry references (and so crash the next
  # thread or object creation) cannot reach the registry, nor the engine functions' upvalues.
  cat >>"$game/_boot.lua" <<'LUA'
local reached = {}
for _, name in ipairs({"getregistry", "getupvalue", "getlocal", "sethook", "setmetatable"}) do
  if debug[name] then reached[#reached + 1] = name end
end
if debug.getregistry then
  local r = debug.getregistry()
  for k in pairs(r) do if type(k) == "number" then r[k] = "x" end end
end
ThreadStart(function() Yield() end)
local f = io.open("registry.txt", "w") f:write("reached:", table.concat(reached, " "), "\n") f:close()
LUA
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 10 2>"$work/stderr"
  rc=$?
  [ $rc -eq 2 ] || fail "the run ends at its frame limit, got $rc: $(cat "$work/stderr")"
  [ "$(cat "$game/registry.txt" 2>/dev/null)" = "reached:" ] || fail "scripts reach $(cat "$game/registry.txt")"
  ;;
input_script)
  # Window messages by frame reach the headless window: a key held from frame 5 to frame 12 and a
  # pointer moved at frame 8 (a quarter of the project's 640 x 360 window, windowed since frame 3);
  # the boot script watches them frame by frame. A script line that does
  # not parse is a fatal start-up error.
  cat >"$work/input.txt" <<'INPUT'
# frame message wParam lParam
5 WM_KEYDOWN 13 0
6 WM_KEYDOWN 13 0x40000000
8 WM_MOUSEMOVE 0 160,90
12 WM_KEYUP 13 0
INPUT
  cat >>"$game/_boot.lua" <<'LUA'
ThreadStart(function()
  local seen = {}
  for frame = 1, 15 do
    local p = CursorGetPos()
    seen[#seen + 1] = (InputPCIsVKeyPressed(13) and "K" or "-") .. string.format("%.2f", p.x)
    Yield()
  end
  local f = io.open("input.txt", "w") f:write(table.concat(seen, " "), "\n") f:close()
end)
LUA
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 20 --input-script "$work/input.txt" 2>"$work/stderr"
  rc=$?
  [ $rc -eq 2 ] || fail "the run ends at its frame limit, got $rc: $(cat "$work/stderr")"
  seen=$(cat "$game/input.txt" 2>/dev/null)
  echo "$seen" | grep -q -- "-0.00" || fail "no frame before the key: $seen"
  echo "$seen" | grep -q "K0.00" || fail "the key is never held before the move: $seen"
  echo "$seen" | grep -q "K0.25" || fail "the pointer never reaches 0.25 while the key is held: $seen"
  echo "$seen" | grep -q -- "-0.25" || fail "the key is never released after the move: $seen"
  echo "1 WM_KEYDOWN" >"$work/bad.txt"
  "$engine" "${unattended[@]}" --frame-limit 5 --input-script "$work/bad.txt" 2>"$work/stderr"
  rc=$?
  [ $rc -eq 1 ] || fail "a bad input script is refused with 1, got $rc"
  grep -q "line 1" "$work/stderr" || fail "the refused line is not named: $(cat "$work/stderr")"
  ;;
input_mapper)
  # "e2e.imap" (written by MakeE2EData with the mapper's writer) is activated once the scenes are in,
  # with the camera looking at Hero; the input script moves the pointer over Hero's box (the centre
  # of the project's 640 x 360 window), clicks and presses Return. The click reaches OnClick_Hero with Hero substituted and as the event's agent;
  # Return reaches OnReturn, which quits.
  cat >"$work/input.txt" <<'INPUT'
40 WM_MOUSEMOVE 0 320,180
41 WM_LBUTTONDOWN 1 320,180
42 WM_LBUTTONUP 0 320,180
50 WM_KEYDOWN 13 0
51 WM_KEYUP 13 0
INPUT
  echo 'E2EInputStep()' >>"$game/_boot.lua"
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 120 --input-script "$work/input.txt" 2>"$work/stderr"
  rc=$?
  [ $rc -eq 0 ] || fail "OnReturn quits with 0, got $rc: $(cat "$work/stderr")"
  grep -q '^input ready true$' "$game/e2e.txt" || fail "the mapper is not active: $(cat "$game/e2e.txt")"
  # The input step gives the cursor "e2e_cursor.d3dtx" (written by MakeE2EData) and shows it.
  grep -q '^cursor texture true$' "$game/e2e.txt" || fail "the cursor has no texture: $(cat "$game/e2e.txt")"
  expected=$'project\nboot\nloaded false'
  expected+=$'\nOnClick_Hero code 768 type 0 controller -1 agentName Hero agent Hero x 0.50 y 0.50'
  expected+=$'\nCursorGetAgent Hero\nCursorGetPointOnAgent 1.00 0.00 -1.00'
  expected+=$'\nOnReturn code 13 type 0 controller -1 agentName  agent nil x 0.00 y 0.00'
  [ "$(cat "$game/out.txt")" = "$expected" ] || fail "the event tables differ"
  ! grep -q "warning \[\|error \[" "$work/stderr" || fail "the run logged: $(cat "$work/stderr")"
  ;;
click_after_move)
  # The pointer moves onto Hero and the left button goes down in the same frame, before the cursors
  # follow the pointer: the first click picks Hero all the same (OnClick_<AGENT> resolves to
  # OnClick_Hero), in the headless window and in a real SDL window on an X display of its own
  # (xvfb-run, which scripts/setup.sh installs), where the move warps the X pointer and the buttons
  # and keys go through SDL's event queue.
  command -v xvfb-run >/dev/null || fail "xvfb-run is missing: scripts/setup.sh installs it (Debian's xvfb)"
  cat >"$work/input.txt" <<'INPUT'
30 WM_MOUSEMOVE 0 100,100
40 WM_MOUSEMOVE 0 320,180
40 WM_LBUTTONDOWN 1 320,180
41 WM_LBUTTONUP 0 320,180
50 WM_KEYDOWN 13 0
51 WM_KEYUP 13 0
INPUT
  echo 'E2EInputStep()' >>"$game/_boot.lua"
  expected=$'project\nboot\nloaded false'
  expected+=$'\nOnClick_Hero code 768 type 0 controller -1 agentName Hero agent Hero x 0.50 y 0.50'
  expected+=$'\nCursorGetAgent Hero\nCursorGetPointOnAgent 1.00 0.00 -1.00'
  expected+=$'\nOnReturn code 13 type 0 controller -1 agentName  agent nil x 0.00 y 0.00'
  for window in headless real; do
    rm -f "$game/out.txt"
    run=("$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 120 --input-script "$work/input.txt")
    if [ $window = real ]; then
      SDL_VIDEODRIVER=x11 on_own_display "${run[@]}" --window 2>"$work/stderr"
    else
      "${run[@]}" 2>"$work/stderr"
    fi
    rc=$?
    [ $rc -eq 0 ] || fail "$window window: OnReturn quits with 0, got $rc: $(cat "$work/stderr")"
    [ "$(cat "$game/out.txt")" = "$expected" ] || fail "$window window: the event tables differ: $(cat "$work/stderr")"
    grep -q "OnClick_<AGENT>" "$work/stderr" && fail "$window window: the click picked no agent"
  done
  # A record that no SDL event stands for is refused before the run starts.
  echo "1 WM_SIZE 0 10,10" >"$work/size.txt"
  "$engine" "${unattended[@]}" --frame-limit 5 --window --input-script "$work/size.txt" 2>"$work/stderr"
  rc=$?
  [ $rc -eq 1 ] || fail "a record a real window cannot be sent is refused with 1, got $rc"
  grep -q "message 5 of frame 1 is not an SDL event" "$work/stderr" || fail "the refused record: $(cat "$work/stderr")"
  ;;
headless_without_sdl)
  # A headless run asks for no window, no real audio device and, where no pad's device node can be
  # read, no pad: SDL is never loaded (the executable does not link it), though the scene's sounds
  # play. A run that opens no sound file (the boot script cut before it opens the scene) does not
  # load libsndfile either.
  LD_DEBUG=files "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 10 2>"$work/stderr"
  rc=$?
  [ $rc -eq 2 ] || fail "the run ends as any other, got $rc"
  expect_boot_trace
  grep -q 'file=libc.so' "$work/stderr" || fail "the loader's file list is missing: $(head -5 "$work/stderr")"
  pad_nodes=$(find /dev/input /dev -maxdepth 1 \( -name 'event*' -o -name 'js*' -o -name 'hidraw*' \) -readable 2>/dev/null)
  if [ -z "$pad_nodes" ]; then
    grep -q 'libSDL2' "$work/stderr" && fail "SDL was loaded: $(grep libSDL2 "$work/stderr" | head -3)"
  fi
  head -n 5 "$game/_boot.lua" >"$work/boot.lua" && mv "$work/boot.lua" "$game/_boot.lua" || fail "cannot cut the boot script"
  grep -q 'SceneOpen' "$game/_boot.lua" && fail "the cut boot script still opens the scene"
  rm -f "$game/out.txt"
  LD_DEBUG=files "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 10 2>"$work/stderr"
  rc=$?
  [ $rc -eq 2 ] || fail "the run without a scene ends as any other, got $rc"
  expect_boot_trace
  # No sound file is opened: the decoder library and its codecs stay unloaded.
  grep -q 'libsndfile' "$work/stderr" && fail "libsndfile was loaded: $(grep libsndfile "$work/stderr" | head -3)"
  if [ -z "$pad_nodes" ]; then
    grep -q 'libSDL2' "$work/stderr" && fail "SDL was loaded: $(grep libSDL2 "$work/stderr" | head -3)"
  fi
  ;;
window_without_sdl)
  # A window asked for where SDL cannot be loaded (here a library of that name that is no SDL): one
  # console line names the library and why, and the run ends with 1 as without a display.
  mkdir -p "$work/lib" && cp -L "$(ldconfig -p | awk '/libz\.so\.1 .*x86-64/ {print $NF; exit}')" "$work/lib/libSDL2-2.0.so.0" ||
    fail "no stand-in library"
  LD_LIBRARY_PATH=$work/lib "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 300 --window 2>"$work/stderr"
  rc=$?
  [ $rc -eq 1 ] || fail "a window without SDL ends the run with 1, got $rc: $(cat "$work/stderr")"
  [ "$(grep -c '^engine: error \[Window\] ' "$work/stderr")" -eq 1 ] &&
    grep -q '^engine: error \[Window\] the game window cannot be opened: libSDL2-2.0.so.0 has no SDL_InitSubSystem' "$work/stderr" ||
    fail "no one line naming the library: $(cat "$work/stderr")"
  grep -q '^boot$' "$game/out.txt" 2>/dev/null && fail "the game ran without its window"
  # A sound device asked for: the sound system's console line says so, and the game runs silent.
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/played.raw LD_LIBRARY_PATH=$work/lib "$engine" "${unattended[@]}" \
    --fixed-step 0.0333333 --frame-limit 10 --sound-output device 2>"$work/stderr"
  rc=$?
  [ $rc -eq 2 ] || fail "a sound device without SDL ends the run as any other, got $rc: $(cat "$work/stderr")"
  grep -q '^engine: error \[Sound\] FMOD: the sound device needs SDL2, but libSDL2-2.0.so.0 has no SDL_InitSubSystem' \
    "$work/stderr" || fail "no line naming the library: $(cat "$work/stderr")"
  expect_boot_trace
  ;;
window_without_display)
  # A real window asked for where none can open (no display): one console line gives SDL's reason,
  # the first frame finds no window and ends the run, and the run ends with 1, as --help says. The
  # game does not run: its boot script never comes. (SDL's dummy audio driver stands in for the
  # sound device a window plays on, which a machine without sound hardware would add a line for.)
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "$engine" "${unattended[@]}" --fixed-step 0.0333333 \
    --frame-limit 300 --window 2>"$work/stderr"
  rc=$?
  [ $rc -eq 1 ] || fail "a missing window ends the run with 1, got $rc: $(cat "$work/stderr")"
  [ "$(grep -c '^engine: error \[Window\] ' "$work/stderr")" -eq 1 ] &&
    grep -Eq '^engine: error \[Window\] the game window cannot be opened: .*not available$' "$work/stderr" ||
    fail "no one line with SDL's reason: $(cat "$work/stderr")"
  grep -q '^engine: the run ended with 1: 1 error, 0 warnings$' "$work/stderr" || fail "the closing line: $(cat "$work/stderr")"
  grep -q '^boot$' "$game/out.txt" 2>/dev/null && fail "the game ran without its window"
  "$engine" --help | grep -Eq -- '^  --window .*ends with 1' || fail "--help does not say how a missing window ends"
  ;;
play_script)
  # scripts/play-sample.sh, which scripts/play.sh runs once it has built, plays the road under a HOME
  # and a lock file of its own in the build folder: the caller's HOME and the documents folder its
  # XDG settings name stay untouched. It ends with the engine's exit code: 2 when the frame limit
  # stops the road, 0 once the road is over.
  build=$(dirname "$engine")
  play_sample="$(dirname "$0")/../../scripts/play-sample.sh"
  export XDG_CONFIG_HOME=$work/config
  mkdir -p "$XDG_CONFIG_HOME"
  printf 'XDG_DOCUMENTS_DIR="%s"\n' "$work/documents" >"$XDG_CONFIG_HOME/user-dirs.dirs"
  for expected_rc in 2 0; do
    frames=300
    [ "$expected_rc" -eq 2 ] && frames=5
    "$play_sample" "$build" $frames >"$work/play.txt" 2>&1
    rc=$?
    [ $rc -eq "$expected_rc" ] || fail "play-sample.sh with $frames frames ends with $expected_rc, got $rc: $(cat "$work/play.txt")"
    grep -qx -- "--- exit code: $expected_rc .*" "$work/play.txt" || fail "no exit code line: $(cat "$work/play.txt")"
    [ -z "$(find "$HOME" -mindepth 1)" ] || fail "the caller's HOME was written: $(find "$HOME" -mindepth 1)"
    [ ! -e "$work/documents" ] || fail "the caller's documents folder was written"
    [ "$(ls "$XDG_CONFIG_HOME")" = user-dirs.dirs ] || fail "the caller's configuration was written"
  done
  grep -qx -- "--- preferences: $build/play/home/.*/prefs.prop" "$work/play.txt" ||
    fail "the preferences are not in the play folder: $(cat "$work/play.txt")"
  [ -e "$build/play/engine.lock" ] || fail "no lock file in the play folder"
  grep -qx 'loaded true' "$work/play.txt" || fail "the road did not reach the loaded game: $(cat "$work/play.txt")"
  # What the road showed and played is left in the play folder for a look: its 60th present on the
  # Vulkan device, not of one colour (the road's background with what it draws on it), and its
  # sound, ANA's 440 Hz line among it.
  grep -qx -- "--- frame dump (present 60): $build/play/frame_60.png" "$work/play.txt" ||
    fail "no frame dump line: $(cat "$work/play.txt")"
  verdict=$(python3 "$(dirname "$0")/road_frame_check.py" background "$build/play/frame_60.png")
  [[ $verdict == *" colours, not one" ]] || fail "the play folder's frame dump is of one colour: $verdict"
  grep -qx -- "--- sound capture: $build/play/road.wav" "$work/play.txt" || fail "no sound capture line: $(cat "$work/play.txt")"
  "$build/SoundCaptureMeasure" "$build/play/road.wav" --tone 440 | grep -q ' level ' ||
    fail "the play folder's capture holds no 440 Hz line"
  # With --window the road plays in real time in a real window (on an X display of its own) on the
  # Vulkan device (Mesa's software driver here), presents every frame it draws there, and quits
  # with 0 within its time.
  if command -v xvfb-run >/dev/null; then
    VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json LP_NUM_THREADS=2 SDL_VIDEODRIVER=x11 \
      on_own_display "$play_sample" "$build" 300 --window >"$work/window.txt" 2>&1
    rc=$?
    [ $rc -eq 0 ] || fail "play-sample.sh --window ends with 0, got $rc: $(cat "$work/window.txt")"
    grep -q '^engine: trace \[Render\] Render device: llvmpipe' "$work/window.txt" ||
      fail "the window's road did not play on the Vulkan device: $(cat "$work/window.txt")"
    shown=$(sed -n 's/^engine: trace \[Render\] the render thread stopped: [0-9]* frames submitted, \([0-9]*\) drawn from a scene, \([0-9]*\) presented through the swap chain$/\1 \2/p' \
      "$work/window.txt" | tail -n 1)
    read -r drawn presented <<<"$shown"
    [ -n "$shown" ] && [ "$drawn" -gt 0 ] && [ "$drawn" = "$presented" ] ||
      fail "the window did not present every frame drawn ($shown): $(cat "$work/window.txt")"
    grep -qx 'loaded true' "$work/window.txt" || fail "the window's road did not reach the loaded game"
  fi
  ;;
store_clients)
  # With the Steam stand-in let load and the text-entry dialogs answered OK: the boot script starts the
  # external platforms, waits for the statistics, unlocks an achievement and waits for its store, then
  # shows a password box and polls it to its results. Without the options no store runs and the
  # achievement table stays empty.
  cat >>"$game/_boot.lua" <<'LUA'
ThreadStart(function()
  StartExternalPlatforms()
  local lines = {"steam " .. tostring(IsRunningSteam()) .. " gog " .. tostring(IsRunningGog())}
  local frames = 0
  while next(PlatformGetAchievements({"ACH_1"})) == nil and frames < 30 do frames = frames + 1 Yield() end
  PlatformUnlockAchievement("ACH_1")
  local t = PlatformGetAchievements({"ACH_1"})
  while frames < 60 and not (t.ACH_1 and t.ACH_1.achieved) do
    frames = frames + 1
    Yield()
    t = PlatformGetAchievements({"ACH_1"})
  end
  lines[#lines + 1] = "achieved " .. tostring(t.ACH_1 ~= nil and t.ACH_1.achieved)
  ShowPasswordBox("", "Log in", true)
  while not IsPasswordBoxFinished() and frames < 90 do frames = frames + 1 Yield() end
  local email, password, confirm = GetPasswordBoxResults()
  lines[#lines + 1] = "password " .. tostring(email) .. " " .. tostring(password) .. " " .. tostring(confirm)
  local f = io.open("store.txt", "w") f:write(table.concat(lines, "\n"), "\n") f:close()
  EngineQuit()
end)
LUA
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 200 --store-stand-ins steam \
    --entry-dialog-answer "ok:a@b.c,pw,pw" 2>"$work/stderr"
  rc=$?
  [ $rc -eq 0 ] || fail "the run quits with 0, got $rc: $(cat "$work/stderr")"
  expected=$(printf 'steam true gog false\nachieved true\npassword a@b.c pw pw')
  [ "$(cat "$game/store.txt" 2>/dev/null)" = "$expected" ] || fail "with the stand-in: $(cat "$game/store.txt" 2>/dev/null)"
  grep -q "pw" "$work/stderr" && fail "a password reached the console: $(cat "$work/stderr")"
  rm -f "$game/store.txt"
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 200 2>"$work/stderr"
  rc=$?
  [ $rc -eq 0 ] || fail "the run without stores quits with 0, got $rc: $(cat "$work/stderr")"
  expected=$(printf 'steam false gog false\nachieved false\npassword nil nil nil')
  [ "$(cat "$game/store.txt" 2>/dev/null)" = "$expected" ] || fail "without the stand-in: $(cat "$game/store.txt" 2>/dev/null)"
  "$engine" "${unattended[@]}" --frame-limit 5 --store-stand-ins epic 2>"$work/stderr"
  rc=$?
  [ $rc -eq 1 ] || fail "an unknown store is refused with 1, got $rc"
  ;;
lock_symlink)
  # A game folder whose default lock file ("engine.lock") is a dangling symbolic link: the engine does
  # not create the file it points to, and runs.
  ln -s "$work/created-through-the-link" "$game/engine.lock"
  "$engine" --data "$game" --watchdog 20 --fixed-step 0.0333333 --frame-limit 10 2>"$work/stderr"
  rc=$?
  [ $rc -eq 2 ] || fail "the run ends at its frame limit, got $rc: $(cat "$work/stderr")"
  [ ! -e "$work/created-through-the-link" ] || fail "the lock file's link was followed"
  grep -q "engine.lock is a symbolic link" "$work/stderr" || fail "the refused link is not reported"
  expect_boot_trace
  ;;
enciphered_magic)
  # The dialog file begins with the magic of an older enciphered stream (the first and the third
  # version's) in place of its own: Load reads or refuses it on the main thread, and the run goes
  # on to its frame limit long before the watchdog.
  cp "$game/e2e.dlog" "$work/e2e.dlog"
  echo 'E2EDialogStep()' >>"$game/_boot.lua"
  for magic in 'SEBM' '\252\336\257\144'; do
    cp "$work/e2e.dlog" "$game/e2e.dlog"
    printf "$magic" | dd of="$game/e2e.dlog" bs=1 conv=notrunc 2>/dev/null
    rm -f "$game/out.txt"
    "$engine" --data "$game" --lock-file "$lock" --watchdog 10 --fixed-step 0.0333333 --frame-limit 30 \
      2>"$work/stderr"
    rc=$?
    [ $rc -eq 2 ] || fail "magic $magic: the run ends at its frame limit with 2, got $rc: $(cat "$work/stderr")"
    expect_boot_trace
  done
  ;;
saves_side_by_side)
  # Whole-file saves of one file overlap: in one engine, SavePrefs and Save("prefs.prop") in turn
  # (a save's file is replaced when its stream goes, after the next save began), then two engines
  # (two copies of the game) on one user folder at once. No save loses its bytes to another's sweep
  # of leftovers, each run ends without an error, and nothing is left beside the file; a leftover
  # of a writer killed before the engines started is cleared.
  cat >>"$game/_boot.lua" <<'LUA'
local results = {}
for i = 1, 40 do
  local saved
  if i % 2 == 1 then saved = SavePrefs() else saved = Save("prefs.prop") end
  results[#results + 1] = tostring(saved)
end
local f = io.open("saves.txt", "w") f:write(table.concat(results, " "), "\n") f:close()
LUA
  cp -r "$game" "$work/game2" || fail "cannot copy the game"
  all_true=$(printf 'true %.0s' $(seq 40) | sed 's/ $//')
  run_saves() { # game folder, lock file, stderr file
    "$engine" --data "$1" --lock-file "$2" --watchdog 20 --fixed-step 0.0333333 --frame-limit 5 2>"$3"
  }
  check_run() { # game folder, exit code, stderr file
    [ "$2" -eq 2 ] || fail "the saves in $1 end at the frame limit with 2, got $2: $(cat "$3")"
    grep -q '^engine: the run ended with 2: 0 errors, ' "$3" || fail "the saves in $1: $(cat "$3")"
    [ "$(cat "$1/saves.txt" 2>/dev/null)" = "$all_true" ] || fail "the saves in $1: $(cat "$1/saves.txt")"
  }
  run_saves "$game" "$lock" "$work/stderr"
  check_run "$game" $? "$work/stderr"
  prefs=$(find "$HOME" -name prefs.prop | head -1)
  [ -n "$prefs" ] || fail "no prefs.prop under HOME"
  folder=$(dirname "$prefs")
  leftovers() { ls -A "$folder" | grep -c '^\.prefs\.prop\.'; }
  [ "$(leftovers)" -eq 0 ] || fail "temporaries left: $(ls -A "$folder")"
  echo killed >"$folder/.prefs.prop.kild01"
  touch -d '1 hour ago' "$folder/.prefs.prop.kild01"
  rm -f "$game/saves.txt"
  run_saves "$game" "$lock" "$work/stderr" &
  first=$!
  run_saves "$work/game2" "$work/second.lock" "$work/stderr2"
  rc2=$?
  wait $first
  check_run "$game" $? "$work/stderr"
  check_run "$work/game2" $rc2 "$work/stderr2"
  [ "$(leftovers)" -eq 0 ] || fail "temporaries left: $(ls -A "$folder")"
  ;;
*)
  # A case of its own file (Tests/app/cases/NAME.sh) runs here, with every helper above.
  case_file=$(dirname "$0")/cases/$case_name.sh
  [ -f "$case_file" ] || fail "unknown case"
  # shellcheck source=/dev/null
  . "$case_file"
  ;;
esac
echo "passed ($case_name)"

# The road's movie quad and viewport in frame 30's graph (the recording device): E2EMovie draws one
# draw into E2ECam's "Main_NoShadows" pass beside the two mesh agents' (Hero's and ANA's), and
# E2EViewport's camera view of E2ECam is a view of kind 6; once both agents are hidden ("Runtime:
# Visible" false, from their scene's set-up on), the pass holds the meshes' draws alone and no view
# of kind 6 is made.
add_road_frame_boot
for run in shown hidden; do
  if [ $run = hidden ]; then
    cat >>"$game/_boot.lua" <<'LUA'
local E2EShowRoad = E2EAfterScenes
E2EAfterScenes = function()
  E2EShowRoad()
  AgentSetProperty("E2EMovie", "Runtime: Visible", false)
  AgentSetProperty("E2EViewport", "Runtime: Visible", false)
end
LUA
  fi
  rm -f "$game/frame_graph_30.txt"
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 35 --dump-frame-graph 30 2>"$work/stderr-$run"
  rc=$?
  [ $rc -eq 2 ] || fail "a frame limit ends the $run run with 2, got $rc: $(cat "$work/stderr-$run")"
  ! grep -q "warning \[\|error \[" "$work/stderr-$run" || fail "the $run run logged: $(cat "$work/stderr-$run")"
  graph="$game/frame_graph_30.txt"
  [ -s "$graph" ] || fail "the $run run dumped no graph of frame 30"
  # The main passes of E2ECam's view: the lines from its view line to the next view at that depth.
  main=$(awk '/^view "E2ECam" kind=0 / { inside = 1; next } /^view / { inside = 0 } inside' "$graph")
  draws=$(printf '%s\n' "$main" | sed -n 's/^ *pass "Main_NoShadows" type=5 .* draws=\([0-9]*\) .*/\1/p')
  viewports=$(grep -c '^view "Viewport "E2ECam"" kind=6 ' "$graph")
  if [ $run = shown ]; then
    [ "$draws" = 3 ] || fail "E2ECam's Main_NoShadows has '$draws' draws, not the movie's and the two meshes': $main"
    [ "$viewports" = 1 ] || fail "frame 30 has $viewports views of kind 6 of E2ECam, not 1: $(cat "$graph")"
  else
    [ "$draws" = 2 ] || fail "the hidden movie still draws: '$draws' draws in Main_NoShadows, not the two meshes': $main"
    [ "$viewports" = 0 ] || fail "the hidden viewport still makes $viewports views: $(cat "$graph")"
  fi
done

# A cloud manifest of the user folder ("saves.mft", read at every start) that nests 200,000 arrays:
# the start refuses it as an unreadable manifest, says why, and the run goes on to its frame limit;
# so does the next start, which finds the same file.
"$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 5 2>"$work/stderr"
rc=$?
[ $rc -eq 2 ] || fail "the first run ends at its frame limit with 2, got $rc: $(cat "$work/stderr")"
prefs=$(find "$HOME" -name prefs.prop | head -1)
[ -n "$prefs" ] || fail "no prefs.prop under HOME"
user=$(dirname "$prefs")
python3 -c 'import sys; sys.stdout.write("[" * 200000 + "]" * 200000)' >"$user/saves.mft" ||
  fail "cannot write the manifest"
for run in 1 2; do
  rm -f "$game/out.txt"
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 5 2>"$work/stderr"
  rc=$?
  [ $rc -eq 2 ] || fail "start $run with the deep manifest ends with 2, got $rc: $(cat "$work/stderr")"
  grep -q 'JSON: a JSON text nests deeper than 64 levels: refused' "$work/stderr" ||
    fail "start $run does not say why the manifest was refused: $(cat "$work/stderr")"
  grep -q 'CloudSync: answer for saves refused' "$work/stderr" ||
    fail "start $run does not refuse the manifest of saves: $(cat "$work/stderr")"
  expect_boot_trace
done

# Where sound plays, through SDL's own "disk" driver, which writes what it is handed in real time
# (32-bit float stereo at 48 kHz, as the mix asks for). Asked for (--sound-output device) a headless
# road in real time writes its sounds there: ANA's line (half a second of 440 Hz) at the line's time
# (the file starts when the sound output opens, up to half a second after the engine clock's start,
# and a loaded machine may hold the driver's thread back a little more), beside the scene's tones. A real window plays on SDL's output by default. Headless without the
# option the output stays the engine clock's, whatever SDL_AUDIODRIVER says: nothing is written. A
# device that cannot open says so in one console line and the road goes on, silent, and quits with 0.
measure=$(dirname "$engine")/SoundCaptureMeasure
[ -x "$measure" ] || fail "no SoundCaptureMeasure beside the engine"
# The disk driver's bytes as a WAVE file that SoundCaptureMeasure reads.
little_endian() { # value, bytes
  local value=$1 count=$2 i bytes=
  for ((i = 0; i < count; i++)); do bytes+=$(printf '\\x%02x' $(((value >> (8 * i)) & 255))); done
  printf '%b' "$bytes"
}
raw_to_wav() { # raw file, WAVE file
  local bytes
  bytes=$(stat -c %s "$1")
  {
    printf RIFF; little_endian $((36 + bytes)) 4; printf 'WAVEfmt '; little_endian 16 4
    little_endian 3 2; little_endian 2 2; little_endian 48000 4; little_endian 384000 4; little_endian 8 2
    little_endian 32 2; printf data; little_endian "$bytes" 4; cat "$1"
  } >"$2"
}
cat >>"$game/_boot.lua" <<'LUA'
E2ERoadStep()
local roadLineBegin, roadLineEnd = E2ELineBegin, E2ELineEnd
function E2ELineBegin(id) roadLineBegin(id) record("voice line begins", tostring(GetTotalTime())) end
function E2ELineEnd(id) roadLineEnd(id) record("voice line ends", tostring(GetTotalTime())) end
LUA
played=$work/played.raw
fresh_run() {
  rm -f "$played" "$game/e2e.txt" "$game/out.txt"
  rm -rf "${HOME:?}"/*
}

# Asked for, headless, in real time (the road takes about four seconds).
fresh_run
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$played "$engine" "${unattended[@]}" --time-limit 15 --sound-output device \
  2>"$work/stderr"
rc=$?
[ $rc -eq 0 ] || fail "the road on the disk driver quits with 0, got $rc: $(cat "$work/stderr")"
! grep -q "warning \[\|error \[" "$work/stderr" || fail "the road logged: $(cat "$work/stderr")"
[ -s "$played" ] || fail "the disk driver wrote nothing"
raw_to_wav "$played" "$work/played.wav"
begin=$(sed -n 's/^voice line begins //p' "$game/e2e.txt")
end=$(sed -n 's/^voice line ends //p' "$game/e2e.txt")
[ -n "$begin" ] && [ -n "$end" ] || fail "the line's begin and end were not recorded: $(cat "$game/e2e.txt")"
measured=$("$measure" "$work/played.wav" --tone 440) || fail "the played file cannot be measured"
read -r _ _ _ first _ last _ gaps _ level <<<"$measured"
awk -v b="$begin" -v e="$end" -v f="$first" -v l="$last" -v g="$gaps" -v a="$level" 'BEGIN {
    ok = f != "" && f >= b - 0.8 && f <= b + 0.3 && l <= e && l - f >= 0.48 && l - f <= 0.52 && g == 0 &&
         a >= 0.37 && a <= 0.43
    exit ok ? 0 : 1 }' || fail "the played file ($measured) does not hold the voice inside the line ($begin to $end)"
for hz in 220 660 880; do
  "$measure" "$work/played.wav" --tone $hz | grep -q "^tone $hz first " || fail "the scene's $hz Hz was not played"
done

# A real window plays on SDL's output without being asked.
fresh_run
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$played SDL_VIDEODRIVER=x11 on_own_display \
  "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 20 --window 2>"$work/stderr"
rc=$?
[ $rc -eq 2 ] || fail "the windowed run ends at its frame limit with 2, got $rc: $(cat "$work/stderr")"
[ -s "$played" ] || fail "a real window played nothing on SDL's output: $(cat "$work/stderr")"

# Headless and not asked: the engine clock's output, the disk driver unused.
fresh_run
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$played "$engine" "${unattended[@]}" --fixed-step 0.0333333 \
  --frame-limit 30 2>"$work/stderr"
rc=$?
[ $rc -eq 2 ] || fail "the headless run ends at its frame limit with 2, got $rc: $(cat "$work/stderr")"
[ ! -e "$played" ] || fail "a headless run played on SDL's output unasked"

# A device that cannot open: one line, and the road goes on to its end.
fresh_run
SDL_AUDIODRIVER=no-such-driver "$engine" "${unattended[@]}" --fixed-step 0.0333333 --frame-limit 300 \
  --sound-output device 2>"$work/stderr"
rc=$?
[ $rc -eq 0 ] || fail "the road without its sound device quits with 0, got $rc: $(cat "$work/stderr")"
[ "$(grep -c '^engine: \(error\|warning\) ' "$work/stderr")" -eq 1 ] &&
  grep -q '^engine: error \[Sound\] FMOD: the sound device cannot be opened: .*; sound plays nowhere$' "$work/stderr" ||
  fail "not one line saying the device cannot be opened: $(cat "$work/stderr")"
grep -q '^voice line ends ' "$game/e2e.txt" || fail "without its device the line did not run: $(cat "$game/e2e.txt")"

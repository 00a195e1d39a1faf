# The road with game data the device refuses to make: a shader pack whose every shader fails its
# container checksum, then a texture ("e2e.d3dtx", then the cursor's "e2e_cursor.d3dtx") whose width
# is one past the device's largest. A refused program is tried three times in all and then treated
# as missing, a refused texture is not drawn; neither hands frames back for memory for ever: the
# frames go on being drawn and presented, and the road quits with 0 within its frame limit.
play_frames=$(sed -n 's/^frames=\${1:-\([0-9]*\)}$/\1/p' "$(dirname "$0")/../../scripts/play.sh")
[ -n "$play_frames" ] || fail "no default frame limit in scripts/play.sh"
echo 'E2ERoadStep()' >>"$game/_boot.lua"
cp -r "$game" "$work/pristine"
# Spoils the game copy's data: "pack" flips a checksum byte of every shader in the pack (and prints
# how many there are); "texture FILE" sets the stored width (the word after the name's length, the
# name and 13 bytes of other members).
spoil() {
  python3 - "$@" <<'PY'
import re, struct, sys
game = sys.argv[1]
if sys.argv[2] == 'pack':
    path = game + '/e2e.qxfxpack'
    data = bytearray(open(path, 'rb').read())
    offsets = [m.start() for m in re.finditer(b'DXBC', data)]
    assert offsets, 'no shader in the pack'
    for offset in offsets:
        data[offset + 4] ^= 0xff
    print(len(offsets))
else:
    path = game + '/' + sys.argv[3]
    data = bytearray(open(path, 'rb').read())
    name = sys.argv[3].split('.')[0].encode()
    at = data.find(struct.pack('<I', len(name)) + name) + 4 + len(name) + 17
    assert data[at:at + 4] == struct.pack('<I', 4), 'the stored width is not 4'
    data[at:at + 4] = struct.pack('<I', 16385)
open(path, 'wb').write(data)
PY
}
stopped='s/^engine: trace \[Render\] the render thread stopped: \([0-9]*\) frames submitted, \([0-9]*\) drawn from a scene, \([0-9]*\) presented through the swap chain$/\1 \2 \3/p'
while IFS='|' read -r fault expected; do
  rm -rf "$game" "$HOME" && cp -r "$work/pristine" "$game" && mkdir -p "$HOME" || fail "cannot copy the game"
  shaders=$(spoil "$game" $fault) || fail "cannot spoil the game with $fault"
  "$engine" --data "$game" --lock-file "$lock" --watchdog 10 --fixed-step 0.0333333 --frame-limit "$play_frames" \
    --trace Render 2>"$work/stderr"
  rc=$?
  [ $rc -eq 0 ] || fail "$fault: the road quits with 0, got $rc: $(tail -c 3000 "$work/stderr")"
  [ "$(cat "$game/out.txt" 2>/dev/null)" = $'project\nboot\nloaded false\nboot\nloaded true' ] ||
    fail "$fault: out.txt: $(cat "$game/out.txt" 2>/dev/null)"
  grep -qxF "$expected" "$work/stderr" || fail "$fault: no line '$expected': $(tail -c 3000 "$work/stderr")"
  if [ "$fault" = pack ]; then
    # Three attempts in all for each program (every frame that waited on one says it gave up):
    # never more refused shaders than three for each shader of the pack.
    refused=$(grep -c '^engine: warning \[Render\] The device refused a stage [0-9] shader' "$work/stderr")
    [ "$refused" -ge 3 ] && [ "$refused" -le $((3 * shaders)) ] ||
      fail "pack: $refused shaders refused, for $shaders in the pack"
  else
    # Told once: the refusal is final, and the texture is asked for no more.
    [ "$(grep -cxF "$expected" "$work/stderr")" -eq 1 ] || fail "$fault: '$expected' more than once"
  fi
  read -r submitted drawn presented <<<"$(sed -n "$stopped" "$work/stderr" | tail -n 1)"
  [ "${drawn:-0}" -ge 100 ] && [ "$presented" = "$drawn" ] && [ "$submitted" -ge "$drawn" ] ||
    fail "$fault: frames submitted, drawn and presented: $submitted $drawn $presented"
done <<'CASES'
pack|engine: error [Render] Effect FX_FinalResolve_QHI_V1 failed creation after 3 attempts.
texture e2e.d3dtx|engine: warning [Render] The device refused texture e2e (16385 x 4 x 1, 3 mips, format 64): it is not drawn
texture e2e_cursor.d3dtx|engine: warning [Render] The device refused texture e2e_cursor (16385 x 4 x 1, 1 mips, format 64): it is not drawn
CASES
